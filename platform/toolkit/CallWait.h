#pragma once

// Makes the data layer's calls wait in a nested event loop on the GUI thread: windows keep
// painting, input to them is held back (commands stay one at a time), and a call that outlasts
// half a second shows the "Izvajanje" window. A close asked of a window meanwhile cancels the
// call and is carried out once it has ended.
void InstallCallWait();
