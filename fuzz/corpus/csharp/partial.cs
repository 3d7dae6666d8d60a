namespace Shop
{
    partial class Order
    {
        class Nested<T> where T : new() { T item = new T(); }
        delegate void Changed(object sender, System.EventArgs e);
        event Changed OnChanged;
    }
}
