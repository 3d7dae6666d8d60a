namespace Shop
{
    public class Broken
    {
        public void Oops(
        {
            int x = ;
        }
    }
}
