#pragma once

// The program's end, in its one order. It runs once the window has closed (after QuitGuard's
// waits for saves and actions) and the event loop has ended, in the program and in every test
// binary alike:
// 1. the file writes are finished (finishWrites): a write is bounded by the disk, never dropped;
//    one handed over later is made at once by whoever hands it over;
// 2. every reply still under way is aborted, so that the coroutines waiting for it finish, and no
//    request is sent from then on (net::ConnectionManagers::abortReplies); every sleep under way
//    ends at once, and one begun later does not wait (durations::endWaits), so a retry's pause
//    ends and its next attempt fails; the saves so cut, and those queued behind them, go on to
//    their end, each writing its edit first (posted calls delivered until no save is counted);
//    all of it within kReadersExitBound;
// 3. the pages and the QML engine go (dropPages); an engine's end waits for no page render;
// 4. the readers and every render pool are stopped within kReadersExitBound (endReaders);
// 5. the connection managers are deleted by their one owner (net::ConnectionManagers::end), which
//    ends and joins their threads;
// then the caller lets the application object go. Nothing resumes a coroutine after step 2 but the
// posted calls of that step.

#include <functional>

namespace vek {

// Runs the steps above. False when a reader still runs past its bound (a page the PDF library
// draws, a file on a share that hangs): the writes are on disk then, and the caller ends the
// process at once (endProcessNow) instead of tearing down the toolkit under the read.
bool endProgram(const std::function<void()> &dropPages = {});

// Ends the process at once with code, its output flushed: what nothing may be torn down under.
// The program's files are replaced whole (a temporary name renamed), so nothing is left half written.
[[noreturn]] void endProcessNow(int code);

} // namespace vek
