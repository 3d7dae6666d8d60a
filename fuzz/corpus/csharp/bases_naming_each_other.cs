namespace N
{
    interface IA : IB { }
    interface IB : IA { }
    public struct S : S { }
}
