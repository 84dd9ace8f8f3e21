// How the class binder fills one class's run of members from their texts,
// worked out once per class and run: each member's value kind, and a setter
// compiled for the member (a method emitted from the field or property) where
// the value's type is the member's own or a widening of a number; other
// members go through reflection, which gives the class library's conversions
// and error texts. Each member also keeps its last text's outcome, so a text
// that comes again (the same record on many objects) is read once.
using System;
using System.Globalization;
using System.Reflection;
using System.Reflection.Emit;
using System.Runtime.ExceptionServices;

namespace Rovane.Engine.Internal
{
    sealed class MemberPlan
    {
        const BindingFlags ANY_MEMBER =
            BindingFlags.Public | BindingFlags.NonPublic | BindingFlags.Instance | BindingFlags.Static;

        // The outcomes Apply writes, per member.
        public const int NO_MEMBER = 0, ASSIGNED = 1, VALUE_FAILED = 2, ASSIGN_FAILED = 3, SETTER_THREW = 4;

        // The type each value kind reads into (ClassBindSupport.ParseNumber).
        static readonly Type[] KIND_TYPES = {
            typeof(int), typeof(ushort), typeof(short), typeof(uint), typeof(long), typeof(ulong), typeof(float),
            typeof(decimal), typeof(double), typeof(string), typeof(bool) };

        sealed class Member
        {
            public int kind;
            // None when the class has neither a field nor a property of the name.
            public Action<object, object> set;
            // A property's setter: what it throws ends the run.
            public bool isProperty;
            // The member's type when a value is widened to it first.
            public Type widenTo;
            // What the last text read came to (a value or why not).
            public object lastValue;
            public Exception lastFailure;
        }

        readonly Member[] _members;

        public MemberPlan(Type type, int[] kinds, string[] names)
        {
            _members = new Member[kinds.Length];
            for (int i = 0; i < kinds.Length; i++) _members[i] = Plan(type, kinds[i], names[i]);
        }

        // Fills the members of `instance` from texts[i] (null: the text of the
        // member's last call, when `reuse`), as ClassBindSupport.SetMembers
        // describes; the number of members reached.
        public int Apply(object instance, string[] texts, bool reuse, int[] outcomes, Exception[] failures)
        {
            for (int i = 0; i < _members.Length; i++)
            {
                Member member = _members[i];
                failures[i] = null;
                object value;
                Exception failure;
                if (reuse && texts[i] == null)
                {
                    value = member.lastValue;
                    failure = member.lastFailure;
                }
                else
                {
                    Read(member, texts[i], out value, out failure);
                    if (reuse)
                    {
                        member.lastValue = value;
                        member.lastFailure = failure;
                    }
                }
                if (failure != null)
                {
                    outcomes[i] = VALUE_FAILED;
                    failures[i] = failure;
                    continue;
                }
                if (member.set == null)
                {
                    outcomes[i] = NO_MEMBER;
                    continue;
                }
                try
                {
                    member.set(instance, value);
                    outcomes[i] = ASSIGNED;
                }
                catch (Exception error)
                {
                    failures[i] = error;
                    if (member.isProperty)
                    {
                        outcomes[i] = SETTER_THREW;
                        return i + 1;
                    }
                    outcomes[i] = ASSIGN_FAILED;
                }
            }
            return _members.Length;
        }

        static void Read(Member member, string text, out object value, out Exception failure)
        {
            failure = null;
            value = null;
            try
            {
                switch (member.kind)
                {
                    case 9: value = text; break;
                    case 10: value = text == "true"; break;
                    default: value = ClassBindSupport.ParseNumber(member.kind, text); break;
                }
                if (member.widenTo != null) value = Convert.ChangeType(value, member.widenTo, CultureInfo.InvariantCulture);
            }
            catch (Exception error)
            {
                failure = error;
            }
        }

        static Member Plan(Type type, int kind, string name)
        {
            var member = new Member { kind = kind };
            Type valueType = kind >= 0 && kind < KIND_TYPES.Length ? KIND_TYPES[kind] : null;
            FieldInfo field = ClassBindSupport.FindField(type, name);
            if (field != null)
            {
                member.set = FieldSetter(field, valueType, out member.widenTo);
                return member;
            }
            member.isProperty = true;
            PropertyInfo property;
            try
            {
                property = type.GetProperty(name, ANY_MEMBER);
            }
            catch (Exception error)
            {
                // Reported as the property's failure each time it is reached.
                member.set = (instance, value) => ExceptionDispatchInfo.Capture(error).Throw();
                return member;
            }
            if (property == null) return member;
            MethodInfo setter = property.GetSetMethod(true);
            if (setter == null)
            {
                member.set = (instance, value) => { throw new ArgumentException("Property set method not found."); };
                return member;
            }
            member.set = PropertySetter(setter, property.PropertyType, valueType, out member.widenTo);
            return member;
        }

        // Whether a value of `valueType` is stored as it is (or widened
        // first): the member's own type, a reference type it is assignable
        // to, or a number reflection would widen.
        static bool Direct(Type memberType, Type valueType, out Type widenTo)
        {
            widenTo = null;
            if (valueType == null || memberType.IsByRef || memberType.IsPointer || memberType.ContainsGenericParameters)
                return false;
            if (memberType == valueType) return true;
            if (!memberType.IsValueType) return memberType.IsAssignableFrom(valueType);
            if (!memberType.IsPrimitive || !valueType.IsPrimitive || memberType.IsEnum) return false;
            if (!Widens(valueType, memberType)) return false;
            widenTo = memberType;
            return true;
        }

        // Reflection's own answer, asked once: a member of the type takes a
        // value of the kind's type.
        static bool Widens(Type valueType, Type memberType)
        {
            object slot = Activator.CreateInstance(typeof(Slot<>).MakeGenericType(memberType));
            try
            {
                slot.GetType().GetField("value").SetValue(slot, Activator.CreateInstance(valueType));
                return true;
            }
            catch (ArgumentException)
            {
                return false;
            }
        }

        sealed class Slot<T>
        {
            public T value;

            public Slot() { value = default(T); }
        }

        static Action<object, object> FieldSetter(FieldInfo field, Type valueType, out Type widenTo)
        {
            Action<object, object> emitted = null;
            if (Direct(field.FieldType, valueType, out widenTo) && !field.IsInitOnly && !field.IsLiteral)
            {
                emitted = Emit(field.DeclaringType, field.FieldType, field.IsStatic, il =>
                {
                    if (field.IsStatic) il.Emit(OpCodes.Stsfld, field);
                    else il.Emit(OpCodes.Stfld, field);
                });
            }
            if (emitted != null) return emitted;
            widenTo = null;
            return (instance, value) => field.SetValue(field.IsStatic ? null : instance, value);
        }

        static Action<object, object> PropertySetter(MethodInfo setter, Type propertyType, Type valueType,
                                                     out Type widenTo)
        {
            Action<object, object> emitted = null;
            if (Direct(propertyType, valueType, out widenTo) && setter.GetParameters().Length == 1)
            {
                Type declaring = setter.DeclaringType;
                bool virtualCall = !setter.IsStatic && setter.IsVirtual && !declaring.IsValueType;
                emitted = Emit(declaring, propertyType, setter.IsStatic,
                               il => il.Emit(virtualCall ? OpCodes.Callvirt : OpCodes.Call, setter));
            }
            if (emitted != null) return emitted;
            widenTo = null;
            return (instance, value) =>
            {
                try
                {
                    setter.Invoke(setter.IsStatic ? null : instance, new object[] { value });
                }
                catch (TargetInvocationException thrown)
                {
                    // The setter's own exception, not reflection's wrapper.
                    ExceptionDispatchInfo.Capture(thrown.InnerException).Throw();
                }
            };
        }

        // void (object instance, object value): the instance (unboxed in
        // place for a structure), the value as the member's type, then
        // `store`. None when the runtime cannot emit one here.
        static Action<object, object> Emit(Type declaring, Type memberType, bool isStatic, Action<ILGenerator> store)
        {
            if (declaring == null || declaring.IsInterface || declaring.ContainsGenericParameters) return null;
            try
            {
                var method = new DynamicMethod("Set", typeof(void), new[] { typeof(object), typeof(object) },
                                               declaring, true);
                ILGenerator il = method.GetILGenerator();
                if (!isStatic)
                {
                    il.Emit(OpCodes.Ldarg_0);
                    il.Emit(declaring.IsValueType ? OpCodes.Unbox : OpCodes.Castclass, declaring);
                }
                il.Emit(OpCodes.Ldarg_1);
                il.Emit(memberType.IsValueType ? OpCodes.Unbox_Any : OpCodes.Castclass, memberType);
                store(il);
                il.Emit(OpCodes.Ret);
                return (Action<object, object>)method.CreateDelegate(typeof(Action<object, object>));
            }
            catch (Exception)
            {
                return null;
            }
        }
    }
}
