namespace Ledger.Entries
{
	public enum EntryKind
	{
		Debit = 1,
		Credit = 2
	}
}
