#pragma once

// The product's name as the student sees it: the main window's title and the
// About page's heading. (Folder and log names keep their own spelling: they
// name stored files, not what is shown.)
inline constexpr char kProductDisplayName[] = "Vantrel";
