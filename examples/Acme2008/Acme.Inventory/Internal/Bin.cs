using System.Collections.Generic;

namespace Acme
{
    namespace Inventory.Internal
    {
        /// <summary>
        /// A shelf place holding items of one kind.
        /// </summary>
        /// <typeparam name="TItem">What the bin holds.</typeparam>
        public class Bin<TItem> where TItem : class
        {
            private readonly List<TItem> items = new List<TItem>();

            public string Label { get; set; }

            public void Put(TItem item)
            {
                items.Add(item);
            }

            public int Count
            {
                get { return items.Count; }
            }
        }
    }
}
