#pragma once
// The set editor page of the set list window: its save is the window's save, its revert
// discards every pending change of the set list, its browser row and its running order, and its
// save question also fires when only the running order changed.

#include "libs/genpageframe.h"

namespace gw {

class frmsetlist;

class SetEditorPage : public pggen {
    Q_OBJECT
public:
    explicit SetEditorPage(QWidget* parent = nullptr) : pggen(parent) {}
    frmsetlist* window = nullptr;

    bool dosave() override;
    void dorevert() override;
    bool checkforchanges() override;
    void Activate() override;
};

} // namespace gw
