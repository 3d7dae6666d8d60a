using System;
using Acme.Inventory;

namespace Acme.Client
{
    class Program
    {
        static void Main(string[] args)
        {
            Product p = new Product("A-100");
            p.Name = "Widget";
            Console.WriteLine(p.PriceFor(3));
        }
    }
}
