#pragma once
// Stored files reaching lasting storage. Natively a stored file is synced to disk as it is written,
// so this does nothing. In the browser the data folder is an in-memory copy of the page's
// persistent storage (IndexedDB), and this copies what changed there; the page runs one copy at a
// time and another after it when more was written meanwhile.

namespace qw {

void FlushStoredFiles();

}  // namespace qw
