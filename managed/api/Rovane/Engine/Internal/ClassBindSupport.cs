// What the shell's class binder asks of the class library: value texts parsed
// with its own rules (the invariant culture, the integer, float and decimal
// number styles, range errors) and members filled through reflection (a field first,
// else a property; public and non-public, instance and static, base classes'
// private fields included), so that a stored binding behaves as the same code
// written in C# would.
using System;
using System.Globalization;
using System.Reflection;
using System.Runtime.ExceptionServices;

namespace Rovane.Engine.Internal
{
    static class ClassBindSupport
    {
        const BindingFlags ANY_MEMBER =
            BindingFlags.Public | BindingFlags.NonPublic | BindingFlags.Instance | BindingFlags.Static;

        // `kind` is the binder's value kind number: 0 Short (32 bits), 1 UShort,
        // 2 Int (16 bits), 3 UInt, 4 Long, 5 ULong, 6 Float, 7 Decimal, 8 Double.
        // Texts are read in the invariant culture: a scene means the same
        // number on every device, whatever the player's language.
        internal static object ParseNumber(int kind, string text)
        {
            CultureInfo c = CultureInfo.InvariantCulture;
            const NumberStyles INTEGER = NumberStyles.Integer;
            const NumberStyles FLOAT = NumberStyles.Float | NumberStyles.AllowThousands;
            switch (kind)
            {
                case 0: return int.Parse(text, INTEGER, c);
                case 1: return ushort.Parse(text, INTEGER, c);
                case 2: return short.Parse(text, INTEGER, c);
                case 3: return uint.Parse(text, INTEGER, c);
                case 4: return long.Parse(text, INTEGER, c);
                case 5: return ulong.Parse(text, INTEGER, c);
                case 6: return float.Parse(text, FLOAT, c);
                case 7: return decimal.Parse(text, NumberStyles.Number, c);
                case 8: return double.Parse(text, FLOAT, c);
                default: throw new ArgumentOutOfRangeException("kind");
            }
        }

        static readonly string[] KIND_NAMES = {
            "Short", "UShort", "Int", "UInt", "Long", "ULong", "Float", "Decimal", "Double", "String", "Bool",
            "SceneObject", "EngineComponent", "HotUpdateResource" };

        // A member of the value's type, assigned as the binder assigns: the
        // class library's conversions, and no code of the game runs.
        sealed class Slot<T>
        {
            public T value;

            public Slot() { value = default(T); }
        }

        // Whether a stored field record would fill the member `name` of
        // `type` on a device, checked without an instance: null when it would,
        // else why not (a member the class lacks, a property without a
        // setter, a value its kind cannot read, a kind whose values the
        // member cannot hold). The object and resource kinds are found at
        // run time; only their member is checked.
        static string CheckField(Type type, string name, int kind, string text)
        {
            FieldInfo field = FindField(type, name);
            PropertyInfo property = field == null ? type.GetProperty(name, ANY_MEMBER) : null;
            if (field == null && property == null) return type.FullName + " has no field or property " + name;
            if (property != null && property.GetSetMethod(true) == null)
                return "the property " + type.FullName + "." + name + " cannot be set";
            Type memberType = field != null ? field.FieldType : property.PropertyType;
            if (kind < 0 || kind >= KIND_NAMES.Length) return "there is no value kind " + kind;
            object value;
            switch (kind)
            {
                case 9: value = text ?? ""; break;
                case 10: value = false; break;
                case 11: return Holds(memberType, typeof(SceneObject)) ? null : Misfit(kind, memberType);
                case 12:
                case 13: return null;
                default:
                    try
                    {
                        value = ParseNumber(kind, text);
                    }
                    catch (Exception error)
                    {
                        return "the value \"" + text + "\" is no " + KIND_NAMES[kind] + ": " + error.Message;
                    }
                    break;
            }
            if (memberType.IsByRef || memberType.IsPointer || memberType.ContainsGenericParameters) return null;
            object slot = Activator.CreateInstance(typeof(Slot<>).MakeGenericType(memberType));
            try
            {
                slot.GetType().GetField("value").SetValue(slot, value);
            }
            catch (ArgumentException)
            {
                return Misfit(kind, memberType);
            }
            return null;
        }

        static bool Holds(Type memberType, Type valueType) { return memberType.IsAssignableFrom(valueType); }

        static string Misfit(int kind, Type memberType)
        {
            return "a " + KIND_NAMES[kind] + " value does not fit the member's type " + memberType.FullName;
        }

        // The declared type of the member `name` of the instance's class: its
        // field, else its property; null when it has neither.
        static Type MemberType(object instance, string name)
        {
            Type type = instance.GetType();
            FieldInfo field = FindField(type, name);
            if (field != null) return field.FieldType;
            PropertyInfo property = type.GetProperty(name, ANY_MEMBER);
            return property != null ? property.PropertyType : null;
        }

        // 0: no such field; 1: assigned. A failing assignment throws.
        static int SetField(object instance, string name, object value)
        {
            FieldInfo field = FindField(instance.GetType(), name);
            if (field == null) return 0;
            field.SetValue(field.IsStatic ? null : instance, value);
            return 1;
        }

        // 0: no such property; 1: assigned. A failing assignment throws.
        static int SetProperty(object instance, string name, object value)
        {
            PropertyInfo property = instance.GetType().GetProperty(name, ANY_MEMBER);
            if (property == null) return 0;
            MethodInfo setter = property.GetSetMethod(true);
            if (setter == null) throw new ArgumentException("Property set method not found.");
            try
            {
                setter.Invoke(setter.IsStatic ? null : instance, new object[] { value });
            }
            catch (TargetInvocationException thrown)
            {
                // The setter's own exception, not reflection's wrapper.
                ExceptionDispatchInfo.Capture(thrown.InnerException).Throw();
            }
            return 1;
        }

        // The field `name` declared by the instance's class or one of its base
        // classes (a base class's private fields included); null when none.
        internal static FieldInfo FindField(Type type, string name)
        {
            for (Type declaring = type; declaring != null; declaring = declaring.BaseType)
            {
                FieldInfo field = declaring.GetField(name, ANY_MEMBER | BindingFlags.DeclaredOnly);
                if (field != null) return field;
            }
            return null;
        }

        // A run of members filled from their texts in one call, as one
        // ParseNumber, SetField and SetProperty each would fill them: a plan
        // for the instance's class and the members of value kind kinds[i]
        // (the numbers, 9 String, 10 Bool) named names[i]. The shell keeps
        // the plan for the class and run.
        static object PlanMembers(object instance, int[] kinds, string[] names)
        {
            return new MemberPlan(instance.GetType(), kinds, names);
        }

        // Fills the plan's members of `instance`: member i from the text
        // texts[i] (a Bool's in lower case; with `reuse`, null for the text of
        // the member's last call). outcomes[i] says what became of it
        // (MemberPlan's outcomes), failures[i] holds the exception of a value
        // that could not be read or assigned, or of a property setter, which
        // ends the run. The number of members reached.
        static int ApplyPlan(object plan, object instance, string[] texts, bool reuse, int[] outcomes,
                             Exception[] failures)
        {
            return ((MemberPlan)plan).Apply(instance, texts, reuse, outcomes, failures);
        }

        // The text form of the field `name` (any visibility, declared by the
        // class or a base class); an exception when there is none.
        static string FieldText(object instance, string name)
        {
            FieldInfo field = FindField(instance.GetType(), name);
            if (field == null) throw new MissingFieldException(instance.GetType().FullName, name);
            object value = field.GetValue(field.IsStatic ? null : instance);
            return value == null ? null : value.ToString();
        }
    }
}
