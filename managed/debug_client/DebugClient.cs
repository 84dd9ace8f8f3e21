// A command-line client of the script debugger, on Mono's soft debugger
// library: attaches to 127.0.0.1:PORT, sets a breakpoint on FILE:LINE (FILE
// matched as the end of the source paths the symbol files name), and at its
// HIT-th hit prints the values of the local LOCAL and the field FIELD of
// `this`, steps over one line, then stops at the next exception thrown,
// resumes and detaches. The game goes on. One line per event on standard
// output; exit 1 with the reason on standard error.
//
//   mono DebugClient.exe PORT FILE LINE LOCAL FIELD HIT
using System;
using System.Linq;
using System.Net;
using Mono.Debugger.Soft;

static class DebugClient
{
    static VirtualMachine vm;
    static string file;
    static int line;

    static int Main(string[] args)
    {
        if (args.Length != 6)
        {
            Console.Error.WriteLine("usage: DebugClient.exe PORT FILE LINE LOCAL FIELD HIT");
            return 2;
        }
        file = args[1].Replace('\\', '/');
        line = int.Parse(args[2], System.Globalization.CultureInfo.InvariantCulture);
        string localName = args[3];
        string fieldName = args[4];
        int hitWanted = int.Parse(args[5], System.Globalization.CultureInfo.InvariantCulture);
        try
        {
            vm = VirtualMachineManager.Connect(new IPEndPoint(IPAddress.Loopback, int.Parse(args[0])));
            Console.WriteLine("attached to " + vm.Version.VMVersion);
            // Suspended here for the set-up (a runtime that waits for its
            // debugger, --debug-wait, is suspended once more, at its start).
            while (!vm.GetNextEventSet().Events.Any(e => e is VMStartEvent)) { }
            vm.Suspend();
            var typeLoads = vm.CreateTypeLoadRequest();
            typeLoads.Enable();
            BreakpointEventRequest breakpoint = null;
            // Types loaded before the attach; later ones come as type loads.
            foreach (TypeMirror type in vm.GetTypesForSourceFile(System.IO.Path.GetFileName(file), false))
            {
                if (breakpoint == null) breakpoint = SetBreakpoint(type);
            }
            StepEventRequest step = null;
            ExceptionEventRequest exceptions = null;
            int hits = 0;
            ResumeFully();
            for (;;)
            {
                EventSet events = vm.GetNextEventSet();
                bool done = false;
                foreach (Event e in events.Events)
                {
                    if (e is VMDeathEvent || e is VMDisconnectEvent) throw new Exception("the game ended first");
                    var loaded = e as TypeLoadEvent;
                    if (loaded != null && breakpoint == null) breakpoint = SetBreakpoint(loaded.Type);
                    if (e is BreakpointEvent && ++hits == hitWanted)
                    {
                        StackFrame frame = e.Thread.GetFrames()[0];
                        LocalVariable local = frame.Method.GetLocals().First(l => l.Name == localName);
                        var self = (ObjectMirror)frame.GetThis();
                        FieldInfoMirror field = self.Type.GetField(fieldName);
                        Console.WriteLine("hit " + hits + " at line " + frame.LineNumber + ": local " + localName + " = " +
                                          Text(frame.GetValue(local)) + ", field " + fieldName + " = " +
                                          Text(self.GetValue(field)));
                        breakpoint.Disable();
                        step = vm.CreateStepRequest(e.Thread);
                        step.Size = StepSize.Line;
                        step.Depth = StepDepth.Over;
                        step.Enable();
                    }
                    else if (e is StepEvent)
                    {
                        Console.WriteLine("stepped to line " + e.Thread.GetFrames()[0].LineNumber);
                        step.Disable();
                        exceptions = vm.CreateExceptionRequest(null, true, true);
                        exceptions.Enable();
                    }
                    else if (e is ExceptionEvent)
                    {
                        var thrown = (ExceptionEvent)e;
                        StackFrame frame = e.Thread.GetFrames()[0];
                        Console.WriteLine("exception " + thrown.Exception.Type.FullName + " thrown at line " +
                                          frame.LineNumber + " in " + frame.Method.Name);
                        exceptions.Disable();
                        done = true;
                    }
                }
                if (events.SuspendPolicy != SuspendPolicy.None) Resume();
                if (done) break;
            }
            vm.Detach();
            Console.WriteLine("detached");
            return 0;
        }
        catch (Exception error)
        {
            Console.Error.WriteLine("DebugClient: " + error.Message);
            return 1;
        }
    }

    // Resumes every suspension: ours and the start's hold.
    static void ResumeFully()
    {
        while (Resume()) { }
    }

    // False when the runtime was running already.
    static bool Resume()
    {
        try
        {
            vm.Resume();
            return true;
        }
        catch (InvalidOperationException)
        {
            return false;
        }
    }

    // A breakpoint on the wanted line when `type` has code there; else null.
    static BreakpointEventRequest SetBreakpoint(TypeMirror type)
    {
        Location location = Find(type);
        if (location == null) return null;
        Console.WriteLine("breakpoint at " + location.SourceFile + ":" + location.LineNumber + " in " +
                          location.Method.DeclaringType.FullName + "." + location.Method.Name);
        return vm.SetBreakpoint(location.Method, location.ILOffset);
    }

    // The first location of a method of `type` on the wanted line.
    static Location Find(TypeMirror type)
    {
        foreach (MethodMirror method in type.GetMethods())
        {
            foreach (Location location in method.Locations)
            {
                string source = (location.SourceFile ?? "").Replace('\\', '/');
                if (location.LineNumber == line && (source == file || source.EndsWith("/" + file))) return location;
            }
        }
        return null;
    }

    static string Text(Value value)
    {
        var primitive = value as PrimitiveValue;
        if (primitive != null) return Convert.ToString(primitive.Value, System.Globalization.CultureInfo.InvariantCulture);
        var text = value as StringMirror;
        return text != null ? "\"" + text.Value + "\"" : value.ToString();
    }
}
