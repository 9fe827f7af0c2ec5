#pragma once

class QLabel;
class QTreeView;

namespace controls {

// The list pages hide the view's own header and show a label above the list whose column titles
// are spaced out with blanks. Sizes the view's columns so that each column's text starts under its
// title, measured in the label's font; columns past the last title get no width (they carry data
// for automation only).
void alignColumnsToHeader(QTreeView* list, const QLabel* header);

} // namespace controls
