namespace Acme
{
    namespace Inventory.Internal
    {
        /// <summary>When to order more of a product.</summary>
        public class ReorderPolicy
        {
            public int MinimumStock;
        }
    }
}
