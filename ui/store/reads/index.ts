// How the screens read the shop's records. Five years of a shop are a few hundred thousand
// records: reading a table through the store takes seconds, a pass over it in memory
// milliseconds. So every table a screen reads whole is loaded into memory once per page, and
// that one copy is shared by every screen (sharedReads.ts) instead of each asking the store again.
//
// A screen's read flows through the hooks of reads.ts to the shared reads of its database
// object: the table snapshot, the whole table in `id` order (tableSnapshot.ts); an index view,
// the same records in the order of one index (indexView.ts); a range of that order (rangeRead.ts,
// read from the store by the index while the table is not held whole). Each committed write
// reaches them as the changes it made (changeFeed.ts), applied record by record, so no table is
// read again after a write. What screens work out over the long lists is kept in blocks
// (listBlocks.ts, searchCorpus.ts) and done in idle slices that give way to the user
// (idleWork.ts, userInput.ts).
export * from './live';
export * from './reads';
export * from './searchCorpus';
export * from './listBlocks';
export * from './useCorpusSearch';
