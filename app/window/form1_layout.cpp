// Form1's layout: each control where the design puts it (in twips), its font and colours, the
// focus order, and the context menus with their shortcuts.
#include "form1.h"

#include "page_lines.h"
#include "start_up.h"
#include "version.h"
#include "window_settings.h"
#include "window_text.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>

namespace {

// The family every control asks for by name; where no face of that name is installed, the
// substitutions made in installFontSubstitutions draw the text, while QFont::family() still
// reports this name.
const QString kGothic = QStringLiteral("ＭＳ Ｐゴシック");
// Only Label5 asks for this family, and it has substitutions of its own.
const QString kMincho = QStringLiteral("ＭＳ Ｐ明朝");

// The window's measures are in twips: 15 twips make one pixel at 96 dots per inch.
QRect twips(int left, int top, int width, int height)
{
    // Integer division truncates, but the design's measures are all multiples of 15, so nothing is
    // lost: twips(120, 480, 7455, 2295) gives QRect(8, 32, 497, 153), which is where Text1 stands.
    return QRect(left / 15, top / 15, width / 15, height / 15);
}

// Builds a font of the kGothic family at `points`; `bold` chooses QFont::Bold over QFont::Normal.
QFont gothic(int points, bool bold = false, bool italic = false)
{
    QFont font(kGothic, points, bold ? QFont::Bold : QFont::Normal);
    font.setItalic(italic);  // set even when false, or the window's italic would be inherited
    return font;
}

void installFontSubstitutions()
{
    // Registers each family's substitute faces. It runs first in createControls, before any font
    // is set, so the first control built already gets them.
    QFont::insertSubstitutions(kGothic, {"IPAPGothic", "IPA P Gothic", "Noto Sans CJK JP"});
    QFont::insertSubstitutions(kMincho, {"IPAPMincho", "IPA P Mincho", "Noto Serif CJK JP"});
}

}  // namespace

QLabel* Form1::createLabel(const char* name, const QString& caption, const QRect& place)
{
    // The window parents the label and so owns and deletes it; every control made in this file is
    // owned the same way.
    auto* label = new QLabel(caption, this);
    label->setObjectName(name);
    label->setAccessibleName(caption);  // what a person reads, not the control's name
    label->setGeometry(place);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Every label starts with gothic(9). Callers that want the window's italic font or another
    // size set the font again afterwards, as happens for Label4, Label5, Label6 and Label8.
    label->setFont(gothic(9));
    return label;
}

QPlainTextEdit* Form1::createTextArea(const char* name, const QRect& place, bool wrap)
{
    auto* area = new QPlainTextEdit(this);
    area->setObjectName(name);
    area->setGeometry(place);
    area->setFont(gothic(9));
    // The vertical bar shows even when the text fits. The horizontal bar shows only on areas that
    // do not wrap, since a wrapping area never needs it.
    area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    area->setHorizontalScrollBarPolicy(wrap ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAlwaysOn);
    area->setLineWrapMode(wrap ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
    area->setTabChangesFocus(true);  // the tab key moves on, as the focus order says
    return area;
}

void Form1::createControls()
{
    installFontSubstitutions();
    // The window's own font is italic. Controls that take font(), such as Label6 and Label8,
    // inherit that italic; every other control goes through gothic(), which sets italic off
    // explicitly.
    setFont(gothic(9, false, true));
    resize(522, 226);  // 7830 x 3390 twips

    // Created bottom of the stack first: Label1 lies under the status log.
    Label1 = createLabel("Label1", QStringLiteral("処理状況"), twips(120, 1200, 1815, 255));

    Label4 = createLabel("Label4", kCaption, twips(120, 0, 2775, 375));
    // The large bold title, in red below; its caption comes from kCaption.
    Label4->setFont(gothic(18, true));
    QPalette red = Label4->palette();
    red.setColor(QPalette::WindowText, QColor(255, 0, 0));
    // Only the WindowText role changes, so the label's other palette roles stay the window's.
    Label4->setPalette(red);

    Label5 = createLabel("Label5", "html edit for nikki", twips(2880, 120, 2295, 255));
    QFont mincho(kMincho, 12);
    // Italic is set off explicitly, as gothic() does, so the window's italic does not carry over
    // to Label5.
    mincho.setItalic(false);
    Label5->setFont(mincho);

    Text1 = createTextArea("Text1", twips(120, 480, 7455, 2295), true);
    QPalette blue = Text1->palette();
    blue.setColor(QPalette::Text, QColor(0, 0, 255));
    Text1->setPalette(blue);

    Label6 = createLabel("Label6", QStringLiteral("mirelta — 日記を web ページに"), twips(240, 2880, 4095, 255));
    // Replaces createLabel's gothic(9) with the window's italic font.
    Label6->setFont(font());

    // The buttons are made directly rather than through createLabel. Each gets its caption as its
    // accessible name, as the labels do.
    re_mirelta = new QPushButton("edit html", this);
    re_mirelta->setObjectName("re_mirelta");
    re_mirelta->setAccessibleName(re_mirelta->text());
    re_mirelta->setGeometry(twips(4560, 2880, 1455, 375));
    re_mirelta->setFont(gothic(9));

    end = new QPushButton("end mirelta", this);
    end->setObjectName("end");
    end->setAccessibleName(end->text());
    end->setGeometry(twips(6120, 2880, 1455, 375));
    end->setFont(gothic(9));

    Label7 = createLabel("Label7", MIRELTA_HOME_PAGE, twips(960, 3120, 3255, 255));
    // Label7's text can be neither selected nor followed as a link.
    Label7->setTextInteractionFlags(Qt::NoTextInteraction);

    Label8 = createLabel("Label8", QStringLiteral("このtmp用テキストボックスに気が付いた人いるかな(^^;"),
                         twips(240, 3960, 4455, 375));
    Label8->setFont(font());
    // Label2 and Label3 caption the two scratch areas below them, and the areas take those
    // captions as their accessible names.
    Label2 = createLabel("Label2", "3", twips(240, 4320, 615, 255));
    // Text3 and Text4 start 312 and 432 pixels down, which is below the 226-pixel client area, and
    // they do not wrap.
    Text3 = createTextArea("Text3", twips(120, 4680, 5535, 1455), false);
    Label3 = createLabel("Label3", "4", twips(240, 6240, 735, 375));
    Text4 = createTextArea("Text4", twips(120, 6480, 5535, 1215), false);

    // Each area is named by the caption next to it.
    Text1->setAccessibleName(Label1->text());
    Text3->setAccessibleName(Label2->text());
    Text3->setAccessibleDescription(Label8->text());
    Text4->setAccessibleName(Label3->text());
    Text4->setAccessibleDescription(Label8->text());

    // Each call places the second widget after the first. Together they give the cycle end,
    // re_mirelta, Text3, Text4, Text1 and back to end.
    setTabOrder(end, re_mirelta);
    setTabOrder(re_mirelta, Text3);
    setTabOrder(Text3, Text4);
    setTabOrder(Text4, Text1);
    end->setFocus();
    for (QPlainTextEdit* area : {Text1, Text3, Text4}) {
        area->setAcceptDrops(false);  // a folder dropped anywhere opens, rather than its name typed
        // A text area receives drag events through its viewport, so turning drops off on the area
        // alone would leave the viewport accepting them.
        area->viewport()->setAcceptDrops(false);
    }
}

QAction* Form1::addMenuAction(const char* name, const QString& text, const QList<QKeySequence>& keys)
{
    // The window owns the action; the caller connects its triggered signal.
    auto* action = new QAction(text, this);
    action->setObjectName(name);
    action->setShortcuts(keys);
    // Shows the shortcut next to the text in context menus too, where some platforms hide it by
    // default.
    action->setShortcutVisibleInContextMenu(true);
    addAction(action);  // the shortcuts work wherever the focus is in the window
    // The same action object sits both in the window and in menu_, so it fires once whichever way
    // it is reached.
    menu_->addAction(action);
    return action;
}

void Form1::createActions()
{
    menu_ = new QMenu(this);
    menu_->setObjectName("contextMenu");
    connect(addMenuAction("chooseFolder", windowText("Menu", "Choose another folder…"), {QKeySequence("Ctrl+O")}),
            &QAction::triggered, this, &Form1::chooseAnotherFolder);
    // The submenu's entries are rebuilt by fillRecentMenu each time the submenu is about to show.
    recentMenu_ = menu_->addMenu(windowText("Menu", "Recent folders"));
    recentMenu_->setObjectName("recentFoldersMenu");
    recentMenu_->menuAction()->setObjectName("recentFolders");
    connect(recentMenu_, &QMenu::aboutToShow, this, &Form1::fillRecentMenu);
    // Two shortcuts, Ctrl+R and F5, start the same run as the "edit html" button.
    connect(addMenuAction("generate", windowText("Menu", "edit html (write the pages)"),
                          {QKeySequence("Ctrl+R"), QKeySequence(Qt::Key_F5)}),
            &QAction::triggered, this, &Form1::re_mirelta_Click, Qt::QueuedConnection);
    // The actions that run start queued: a run takes the window's events at its event points, and
    // a menu that deletes itself on closing must not be freed under the handler that it called.
    connect(addMenuAction("preview", windowText("Menu", "Preview"), {QKeySequence("Ctrl+P")}), &QAction::triggered,
            this, &Form1::preview_Click, Qt::QueuedConnection);
    connect(addMenuAction("newMonth", windowText("Menu", "Start a new month"), {}), &QAction::triggered, this,
            &Form1::newMonth_Click, Qt::QueuedConnection);
    connect(addMenuAction("rebuildAll", windowText("Menu", "Write every month again"), {}), &QAction::triggered, this,
            &Form1::rebuildAll_Click, Qt::QueuedConnection);
    menu_->addSeparator();
    connect(addMenuAction("openIndex", windowText("Menu", "Open index.html in the browser"), {QKeySequence("Ctrl+B")}),
            &QAction::triggered, this, &Form1::openIndexPage);
    connect(addMenuAction("openMonthPage", windowText("Menu", "Open this month's page"), {}), &QAction::triggered, this,
            &Form1::openMonthPage);
    connect(addMenuAction("openDiary", windowText("Menu", "Open the diary in the editor"), {QKeySequence("Ctrl+E")}),
            &QAction::triggered, this, &Form1::openDiaryInEditor);
    connect(addMenuAction("openFolder", windowText("Menu", "Open the folder"), {}), &QAction::triggered, this,
            [this] { openInFolder(folder_.absolute); });
    menu_->addSeparator();
    connect(
        addMenuAction("checkDiary", windowText("Menu", "Check the diary"), {QKeySequence("Ctrl+K")}),
        &QAction::triggered, this,
        [this] {
            // A check triggered while a run is going does nothing, even when its queued call
            // arrives late.
            if (run_.isRunning())
                return;
            // A checkDiary hook, when set, replaces the built-in check entirely.
            if (hooks_.checkDiary)
                hooks_.checkDiary(this);
            else
                checkDiaryNow();
        },
        Qt::QueuedConnection);
    rebuildAction_ = addMenuAction("rebuildOnSave", windowText("Menu", "Write again on save"), {});
    rebuildAction_->setCheckable(true);
    connect(rebuildAction_, &QAction::toggled, this, [this](bool on) {
        setRebuildOnSave(on);
        // Stores the watcher's actual state after the change rather than the requested `on`, so a
        // watcher that did not start is remembered as off.
        rememberRebuildOnSave(rebuildsOnSave());
    });
    menu_->addSeparator();
    connect(addMenuAction("about", windowText("Menu", "About mirelta"), {}), &QAction::triggered, this,
            &Form1::showAbout);
    // Quit takes the same path as the end button.
    connect(addMenuAction("quit", windowText("Menu", "Quit"), {QKeySequence("Ctrl+Q")}), &QAction::triggered, this,
            &Form1::end_Click, Qt::QueuedConnection);
}

void Form1::contextMenuEvent(QContextMenuEvent* event)
{
    // popup does not block; the chosen action's queued slot runs after the menu has closed.
    menu_->popup(event->globalPos());
}

// The status log's own menu (copy, select all ...) with the window's actions below.
void Form1::showStatusLogMenu(const QPoint& position)
{
    // `position` is in the viewport's coordinates, as the mapToGlobal below assumes.
    QMenu* menu = Text1->createStandardContextMenu(position);
    menu->setObjectName("statusLogMenu");
    // The menu deletes itself once closed, so each opening builds a new one and none are kept.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->addSeparator();
    // The window's actions are shared with this menu, not copied, so their shortcuts and the
    // checked state of "Write again on save" stay the same in both menus.
    menu->addActions(menu_->actions());
    menu->popup(Text1->viewport()->mapToGlobal(position));
}

void Form1::fillRecentMenu()
{
    // clear deletes the entries made at the last opening, so entries never pile up.
    recentMenu_->clear();
    for (const std::filesystem::path& folder : recentFolders()) {
        // Each entry shows the folder as resolved() presents it. The lambda keeps its own copy of
        // the path, which stays valid however often the menu is rebuilt.
        QAction* action = recentMenu_->addAction(QString::fromStdString(resolved(folder).shown));
        connect(action, &QAction::triggered, this, [this, folder] { openFolder(folder); });
    }
    // With no remembered folders, a disabled entry says so, so the submenu is never empty.
    if (recentMenu_->isEmpty())
        recentMenu_->addAction(windowText("Menu", "(none yet)"))->setEnabled(false);
}
