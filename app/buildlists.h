// The four lists fixed when the program is built: which port kinds and tabs the window
// offers, and which of them it starts with. Each is a text of bracketed tags such as
// "[USB]"; only whether a tag occurs in it matters (the closing bracket keeps "[USB]" from
// matching inside "[USBVIDPID]").
#ifndef BRINDLE_BUILDLISTS_H
#define BRINDLE_BUILDLISTS_H

#include <QString>

namespace Ui {
class Widget;
}

struct BuildLists {
    QString enabledPortKinds;
    QString defaultPortKind;
    QString enabledTabs;
    QString defaultTab;
};

// The lists of this build (set in app/CMakeLists.txt).
BuildLists buildListsOfThisBuild();

// Shows the rows of the enabled port kinds, hides the others, then checks the radio button
// of each default kind in row order (the last one wins).
void applyPortKindLists(Ui::Widget& ui, const BuildLists& lists);

// Removes the pages whose tags are not enabled, then makes each default page that is
// still present the current one, in page order (the last one wins).
void applyTabLists(Ui::Widget& ui, const BuildLists& lists);

#endif
