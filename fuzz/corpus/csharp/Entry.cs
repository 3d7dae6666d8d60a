namespace Ledger.Entries
{
	public class Entry
	{
		public decimal Amount;
		public EntryKind Kind;
	}
}
