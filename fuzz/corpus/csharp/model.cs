using System;
using System.Collections.Generic;

namespace Shop.Model
{
    /// <summary>What an order is at.</summary>
    public enum OrderStatus { Pending, Shipped = 2, Cancelled }

    [Serializable]
    public partial class Order : IComparable<Order>
    {
        private readonly List<Line> lines = new List<Line>();
        public decimal Total { get { return 0m; } }
        public void Add(Line line, int count = 1) { lines.Add(line); }
        public int CompareTo(Order other) => 0;
#warning check the rounding
    }

    public struct Line { public string Name; public decimal Price; }
    internal interface IPriced { decimal Price { get; } }
}
