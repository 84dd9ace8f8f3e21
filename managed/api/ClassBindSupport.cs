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
        static object ParseNumber(int kind, string text)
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
        static FieldInfo FindField(Type type, string name)
        {
            for (Type declaring = type; declaring != null; declaring = declaring.BaseType)
            {
                FieldInfo field = declaring.GetField(name, ANY_MEMBER | BindingFlags.DeclaredOnly);
                if (field != null) return field;
            }
            return null;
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
