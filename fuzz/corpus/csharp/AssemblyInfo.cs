using System.Reflection;

[assembly: AssemblyTitle("Shop")]
[assembly: AssemblyVersion("1.0.0.0")]
