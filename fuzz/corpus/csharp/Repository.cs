using System;

namespace Shop.Data
{
    /// <summary>
    /// Stores things by key.
    /// </summary>
    public interface IRepository : IDisposable
    {
        object Find(int id);
        void Store(int id, object item);
    }

    public class OrderRepository : IRepository
    {
        public object Find(int id) { return null; }
        public void Store(int id, object item) { }
        public void Dispose() { }
    }
}
