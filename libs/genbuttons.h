/*
 * Declares one small class per button, so that a window gets a fixed caption and picture by
 * choosing a type. Classes that override classclick bring their own action, which is looked up
 * from the button's place in the window at the time of the click. The rest consist of a
 * constructor and do nothing until the window gives them a click.
 */
#pragma once
// The ready-made buttons: caption with access key, picture and, for the data buttons, a click that
// runs the operation of the container the button stands in (RecordContainer). Exit, Return and
// Cancel are pressed by the Esc key. The other buttons have no click of their own: the window that
// places them gives them one (setclick).

#include "libs/cmdbase.h"

namespace gw {

class cmdadd : public cmdbase {
    Q_OBJECT
public:
    explicit cmdadd(QWidget* parent = nullptr);
    void classclick() override;
};

// Runs the same donew as cmdadd; the two differ in caption, picture and access key.
class cmdnew : public cmdbase {
    Q_OBJECT
public:
    explicit cmdnew(QWidget* parent = nullptr);
    void classclick() override;
};

class cmdedit : public cmdbase {
    Q_OBJECT
public:
    explicit cmdedit(QWidget* parent = nullptr);
    void classclick() override;
};

// Has the focused box take its entry before dosave runs; a refused entry cancels the click.
class cmdsave : public cmdbase {
    Q_OBJECT
public:
    explicit cmdsave(QWidget* parent = nullptr);
    void classclick() override;
};

// Calls dosave and then donew on the same container, the second only when the first returned true.
class cmdsavenew : public cmdbase {
    Q_OBJECT
public:
    explicit cmdsavenew(QWidget* parent = nullptr);
    void classclick() override;
};

class cmdundo : public cmdbase {
    Q_OBJECT
public:
    explicit cmdundo(QWidget* parent = nullptr);
    void classclick() override;
};

class cmddelete : public cmdbase {
    Q_OBJECT
public:
    explicit cmddelete(QWidget* parent = nullptr);
    void classclick() override;
};

// Needs a container that offers doclear; a click without one raises a program error.
class cmdclear : public cmdbase {
    Q_OBJECT
public:
    explicit cmdclear(QWidget* parent = nullptr);
    void classclick() override;
};

// Closes the nearest form around the button and makes no call to save or revert a record itself.
class cmdexit : public cmdbase {
    Q_OBJECT
public:
    explicit cmdexit(QWidget* parent = nullptr);
    void classclick() override;
};

// Closes the window like Exit, under another caption.
class cmdreturn : public cmdexit {
    Q_OBJECT
public:
    explicit cmdreturn(QWidget* parent = nullptr);
};

class cmdok : public cmdbase {
    Q_OBJECT
public:
    explicit cmdok(QWidget* parent = nullptr);
};

// Esc presses it, but unlike cmdexit it does not close the window by itself.
class cmdcancel : public cmdbase {
    Q_OBJECT
public:
    explicit cmdcancel(QWidget* parent = nullptr);
};

class cmdfind : public cmdbase {
    Q_OBJECT
public:
    explicit cmdfind(QWidget* parent = nullptr);
};

class cmdprint : public cmdbase {
    Q_OBJECT
public:
    explicit cmdprint(QWidget* parent = nullptr);
};

class cmdpreview : public cmdbase {
    Q_OBJECT
public:
    explicit cmdpreview(QWidget* parent = nullptr);
};

class cmdpdf : public cmdbase {
    Q_OBJECT
public:
    explicit cmdpdf(QWidget* parent = nullptr);
};

// The caption is "Export", not the class name.
class cmdexcel : public cmdbase {
    Q_OBJECT
public:
    explicit cmdexcel(QWidget* parent = nullptr);
};

class cmdemailnew : public cmdbase {
    Q_OBJECT
public:
    explicit cmdemailnew(QWidget* parent = nullptr);
};

class cmdemailsend : public cmdbase {
    Q_OBJECT
public:
    explicit cmdemailsend(QWidget* parent = nullptr);
};

// Captioned "Send" like cmdemailsend, but with an access key and another picture.
class cmdappgo : public cmdbase {
    Q_OBJECT
public:
    explicit cmdappgo(QWidget* parent = nullptr);
};

class cmdopen : public cmdbase {
    Q_OBJECT
public:
    explicit cmdopen(QWidget* parent = nullptr);
};

class cmdprocess : public cmdbase {
    Q_OBJECT
public:
    explicit cmdprocess(QWidget* parent = nullptr);
};

// Despite its caption it has no closing action, and Esc does not press it; cmdexit has both.
class cmdclose : public cmdbase {
    Q_OBJECT
public:
    explicit cmdclose(QWidget* parent = nullptr);
};

class cmdreview : public cmdbase {
    Q_OBJECT
public:
    explicit cmdreview(QWidget* parent = nullptr);
};

class cmdarrowtop : public cmdbase {
    Q_OBJECT
public:
    explicit cmdarrowtop(QWidget* parent = nullptr);
};

class cmdarrowup : public cmdbase {
    Q_OBJECT
public:
    explicit cmdarrowup(QWidget* parent = nullptr);
};

class cmdarrowdown : public cmdbase {
    Q_OBJECT
public:
    explicit cmdarrowdown(QWidget* parent = nullptr);
};

class cmdarrowbottom : public cmdbase {
    Q_OBJECT
public:
    explicit cmdarrowbottom(QWidget* parent = nullptr);
};

class cmdnavprevious : public cmdbase {
    Q_OBJECT
public:
    explicit cmdnavprevious(QWidget* parent = nullptr);
};

class cmdnavnext : public cmdbase {
    Q_OBJECT
public:
    explicit cmdnavnext(QWidget* parent = nullptr);
};

} // namespace gw
