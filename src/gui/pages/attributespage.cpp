/*
 * Builds the page that shows and sets the attributes of files, and ties its controls together.
 * Drive, directory and filter selectors lead to a file list; clicking a selected file loads its
 * attributes into the first four check boxes, with the fifth standing for none at all. Two toggle
 * handlers keep the fifth box and the other four from being checked together. Apply runs a walk
 * over the file list that writes the word the four boxes spell. Focus moves are watched by an
 * event filter that recolours the matching caption.
 */
#include "gui/pages/attributespage.h"

#include <QCheckBox>
#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>
#include <QStyle>

#include "core/fileops/sleeper.h"
#include "core/platform/dispatch.h"
#include "core/platform/dosfiles.h"
#include "core/platform/errors.h"
#include "core/platform/messages.h"
#include "core/platform/paths.h"
#include "gui/controls/appearance.h"
#include "gui/controls/directorylistbox.h"
#include "gui/controls/drivecombobox.h"
#include "gui/controls/filelistbox.h"
#include "gui/controls/filtercombobox.h"
#include "gui/controls/gauge.h"
#include "gui/pages/filtertext.h"
#include "gui/pages/mainstate.h"
#include "gui/pages/pagesupport.h"
#include "gui/pages/selectionwalk.h"

namespace {

using appearance::kMaroon;
using appearance::kNavy;
using pagesupport::pageFont;
using pagesupport::setHelp;

// CheckBox1 to CheckBox5 with the captions and bits they stand for.
struct BoxInfo
{
    const char* box;
    const char* label;
    const char* caption;
    quint16 bit;
};
// The position is the link: m_boxes, m_captions and the handlers in eventFilter() use the same
// index, and code below takes 0 to 3 as attributes and 4 as Normal.
constexpr BoxInfo kBoxes[5] = {
    {"CheckBox1", "Label27", "System", dosfiles::attrSystem},
    {"CheckBox2", "Label28", "Hidden", dosfiles::attrHidden},
    {"CheckBox3", "Label29", "Read-Only", dosfiles::attrReadOnly},
    {"CheckBox4", "Label30", "Archive", dosfiles::attrArchive},
    {"CheckBox5", "Label31", "Normal", dosfiles::attrNormal},
};

// The parent owns the result, so callers keep a plain pointer.
QFrame* loweredPanel(QWidget* parent, const char* name)
{
    auto* panel = new QFrame(parent);
    panel->setObjectName(QLatin1String(name));
    panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    panel->setLineWidth(1);
    return panel;
}

} // namespace

AttributesPage::AttributesPage(MainState& state, QWidget* parent) : QWidget(parent), m_state(state)
{
    setObjectName(QStringLiteral("pgAttributes"));
    buildControls();
}

AttributesPage::~AttributesPage() = default;

// This and the accessors below hand out children of the page; Qt deletes them with it, so callers
// must not.
QAbstractButton* AttributesPage::cancelButton() const
{
    return m_cancel;
}

QAbstractButton* AttributesPage::btnAttributesSelect() const
{
    return m_select;
}

QAbstractButton* AttributesPage::btnAttributesDeSelect() const
{
    return m_deSelect;
}

QAbstractButton* AttributesPage::btnAttributesRefresh() const
{
    return m_refresh;
}

QAbstractButton* AttributesPage::btnAttributesHelp() const
{
    return m_help;
}

void AttributesPage::buildControls()
{
    // Set before the children exist, since the caption widths below are measured in the font they
    // inherit.
    setFont(pageFont());

    // Left: drive, directories, file types; middle: the files; right: the
    // buttons; along the bottom the attribute boxes and the gauge.
    m_drives = new DriveComboBox(this);
    setHelp(m_drives, "DriveComboBox2", QStringLiteral("Drive selection"), 103);
    m_drives->setGeometry(4, 4, 132, 20);

    m_directories = new DirectoryListBox(this);
    setHelp(m_directories, "DirectoryListBox2", QStringLiteral("Directory selection"), 102);
    m_directories->setGeometry(4, 28, 132, 122);

    m_filter = new FilterComboBox(this);
    setHelp(m_filter, "FilterComboBox2", QStringLiteral("Select type of files to be viewed"), 105);
    m_filter->setGeometry(4, 154, 132, 20);

    m_fileList = new FileListBox(this);
    setHelp(m_fileList, "FileListBox2", QStringLiteral("File selection"), 104);
    m_fileList->setGeometry(140, 4, 130, 170);

    // No label stands by the lists: their hints name them for assistive tools.
    m_directories->setAccessibleName(m_directories->toolTip());
    m_fileList->setAccessibleName(m_fileList->toolTip());

    // The selectors form a chain ending at the file list: the drive box gets the directory list,
    // and that and the filter box get the files.
    m_drives->setDirList(m_directories);
    m_directories->setFileList(m_fileList);
    m_filter->setFileList(m_fileList);
    m_filter->setFilter(kFilterText);

    m_panel14 = loweredPanel(this, "Panel14");
    m_panel14->setToolTip(QStringLiteral("View or change attributes"));
    m_panel14->setProperty("helpContext", 137);
    m_panel14->setGeometry(4, 178, 266, 44);
    // The captions stand with equal gaps between them, each box centred
    // under its caption.
    int widths[5];
    int total = 0;
    for (int i = 0; i < 5; ++i) {
        auto* label = new QLabel(QLatin1String(kBoxes[i].caption), m_panel14);
        label->setObjectName(QLatin1String(kBoxes[i].label));
        label->setAlignment(Qt::AlignCenter);
        m_captions[i] = label;
        setCaptionColour(label, false);
        widths[i] = label->fontMetrics().horizontalAdvance(label->text()) + 2;
        total += widths[i];
    }
    // Six gaps: before, after and between the five captions. If the captions total 180, (266 - 4 -
    // 180) / 6 is 13 and the first starts at 15; long captions never push the gap under 2.
    const int gap = qMax(2, (m_panel14->width() - 4 - total) / 6);
    int x = 2 + gap;
    for (int i = 0; i < 5; ++i) {
        m_captions[i]->setGeometry(x, 4, widths[i], 14);
        auto* box = new QCheckBox(m_panel14);
        setHelp(box, kBoxes[i].box, QStringLiteral("View or change selected file(s) attribute(s)"),
                0);
        box->setAccessibleName(QLatin1String(kBoxes[i].caption));
        // Half the caption's width less half the box's 16: a caption 40 wide at 15 puts its box at
        // 27.
        box->setGeometry(x + widths[i] / 2 - 8, 21, 16, 16);
        // Brings the box's focus changes to this page's eventFilter(), which colours the caption.
        box->installEventFilter(this);
        m_boxes[i] = box;
        x += widths[i] + gap;
    }

    m_select = addButton("btnAttributesSelect", QStringLiteral("Selec&t"),
                         QStringLiteral("Select all files"), 112);
    m_deSelect = addButton("btnAttributesDeSelect", QStringLiteral("&de-select"),
                           QStringLiteral("De-select all files"), 113);
    m_refresh = addButton("btnAttributesRefresh", QStringLiteral("&Refresh"),
                          QStringLiteral("Update file list"), 114);
    m_set = addButton("btnAttributesSet", QStringLiteral("Appl&y"),
                      QStringLiteral("Set new attributes"), 138);
    m_cancel = addButton("btnAttributesCancel", QStringLiteral("Cancel&?"),
                         QStringLiteral("Cancel setting attributes"), 108);
    m_help = addButton("btnAttributesHelp", QStringLiteral("Help&!"),
                       QStringLiteral("Overview of Attributes-Panel"), 140);
    // Paired by position with buttons[] below, so both must be reordered together.
    const QStyle::StandardPixmap glyphs[6] = {
        QStyle::SP_DialogYesButton,   QStyle::SP_DialogNoButton,     QStyle::SP_BrowserReload,
        QStyle::SP_DialogApplyButton, QStyle::SP_DialogCancelButton, QStyle::SP_DialogHelpButton};
    QPushButton* buttons[6] = {m_select, m_deSelect, m_refresh, m_set, m_cancel, m_help};
    for (int i = 0; i < 6; ++i) {
        buttons[i]->setIcon(style()->standardIcon(glyphs[i]));
        buttons[i]->setIconSize(QSize(12, 12));
        // A step of 29 is a height of 25 and a gap of 4; the sixth button ends at 174, level with
        // the file list.
        buttons[i]->setGeometry(274, 4 + i * 29, 80, 25);
    }

    m_panel15 = loweredPanel(this, "Panel15");
    m_panel15->setGeometry(274, 178, 80, 44);
    m_gauge = new Gauge(m_panel15);
    setHelp(m_gauge, "ggeGauge3", QStringLiteral("Percentage Set"), 0);
    m_gauge->setForeColor(Qt::blue);
    m_gauge->setGeometry(4, 12, 72, 20);

    connect(m_set, &QAbstractButton::clicked, this,
            dispatch::guarded(this, &AttributesPage::btnAttributesSetClick));
    connect(m_fileList, &FileListBox::Click, this,
            dispatch::guarded(this, &AttributesPage::FileListBox2Click));
    connect(m_fileList, &FileListBox::Change, this,
            dispatch::guarded(this, &AttributesPage::FileListBox2Change));
    // toggled: every change of the checked state, by a click or a write,
    // before the write returns; a write of the same state emits nothing.
    for (int i = 0; i < 4; ++i) {
        // The box is captured by value, so the one shared handler learns which of the four
        // changed.
        QCheckBox* box = m_boxes[i];
        connect(box, &QAbstractButton::toggled, this,
                [this, box] { dispatch::run([&] { CheckBox1Click(box); }); });
    }
    connect(m_boxes[4], &QAbstractButton::toggled, this,
            dispatch::guarded(this, &AttributesPage::CheckBox5Click));

    QWidget* order[] = {m_drives,   m_directories, m_filter,   m_fileList, m_boxes[0],
                        m_boxes[1], m_boxes[2],    m_boxes[3], m_boxes[4], m_select,
                        m_deSelect, m_refresh,     m_set,      m_cancel,   m_help};
    for (size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);

    // Esc presses de-select, this page's cancel button, while the page is in
    // front (a hidden page's shortcut does not fire).
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    escape->setContext(Qt::WindowShortcut);
    // Goes through click() rather than a handler, so a disabled button ignores the key and whoever
    // listens to the button hears it.
    connect(escape, &QShortcut::activated, m_deSelect, &QAbstractButton::click);
}

QPushButton* AttributesPage::addButton(const char* name, const QString& caption,
                                       const QString& hint, int helpContext)
{
    auto* button = new QPushButton(caption, this);
    setHelp(button, name, hint, helpContext);
    // Inside a dialog a QPushButton is auto-default unless told otherwise, and Enter could press
    // it.
    button->setAutoDefault(false);
    button->setDefault(false);
    return button;
}

void AttributesPage::setCaptionColour(QLabel* label, bool focused)
{
    appearance::setTextColour(label, focused ? kMaroon : kNavy);
}

bool AttributesPage::eventFilter(QObject* watched, QEvent* event)
{
    const bool in = event->type() == QEvent::FocusIn;
    if (in || event->type() == QEvent::FocusOut) {
        for (int i = 0; i < 5; ++i) {
            if (watched != m_boxes[i])
                continue;
            using Handler = void (AttributesPage::*)();
            // Entries stand in box order, so the index that matched the watched object picks the
            // handler.
            static constexpr Handler enter[5] = {
                &AttributesPage::CheckBox1Enter, &AttributesPage::CheckBox2Enter,
                &AttributesPage::CheckBox3Enter, &AttributesPage::CheckBox4Enter,
                &AttributesPage::CheckBox5Enter};
            static constexpr Handler exit[5] = {
                &AttributesPage::CheckBox1Exit, &AttributesPage::CheckBox2Exit,
                &AttributesPage::CheckBox3Exit, &AttributesPage::CheckBox4Exit,
                &AttributesPage::CheckBox5Exit};
            dispatch::run([&] { (this->*(in ? enter[i] : exit[i]))(); });
        }
    }
    return QWidget::eventFilter(watched, event);
}

// In these handlers the number in the name is one more than the index into m_captions.
void AttributesPage::CheckBox1Enter()
{
    setCaptionColour(m_captions[0], true);
}
void AttributesPage::CheckBox2Enter()
{
    setCaptionColour(m_captions[1], true);
}
void AttributesPage::CheckBox3Enter()
{
    setCaptionColour(m_captions[2], true);
}
void AttributesPage::CheckBox4Enter()
{
    setCaptionColour(m_captions[3], true);
}
void AttributesPage::CheckBox5Enter()
{
    setCaptionColour(m_captions[4], true);
}
void AttributesPage::CheckBox1Exit()
{
    setCaptionColour(m_captions[0], false);
}
void AttributesPage::CheckBox2Exit()
{
    setCaptionColour(m_captions[1], false);
}
void AttributesPage::CheckBox3Exit()
{
    setCaptionColour(m_captions[2], false);
}
void AttributesPage::CheckBox4Exit()
{
    setCaptionColour(m_captions[3], false);
}
void AttributesPage::CheckBox5Exit()
{
    setCaptionColour(m_captions[4], false);
}

void AttributesPage::CheckBox1Click(QCheckBox* sender)
{
    // Only a box being checked clears Normal; one being unchecked leaves it alone, so none of the
    // five need be checked.
    if (sender->isChecked())
        m_boxes[4]->setChecked(false);
}

void AttributesPage::CheckBox5Click()
{
    // This early return breaks the circle between the two handlers. Checking Hidden unchecks
    // Normal, which calls this method; without the test it would go on to uncheck Hidden.
    if (!m_boxes[4]->isChecked())
        return;
    for (int i = 0; i < 4; ++i)
        m_boxes[i]->setChecked(false);
}

void AttributesPage::FileListBox2Click()
{
    try {
        const qint32 index = m_fileList->ItemIndex();
        // A click can also take the selection off a file; the boxes then keep what they show.
        if (!m_fileList->selected(index))
            return;
        const int attr =
            dosfiles::FileGetAttr(paths::join(m_fileList->directory(), m_fileList->item(index)));
        // Refused before a box is written, so a failed read leaves the boxes as they were.
        if (attr < 0 || attr > 65535)
            throw RangeError();
        // True when the bit is already in attr, as adding it changes nothing: with attr 5, bit 4
        // gives 5 and passes, bit 2 gives 7 and fails.
        const auto has = [attr](quint16 bit) { return (attr | bit) == attr; };
        for (int i = 0; i < 4; ++i)
            m_boxes[i]->setChecked(has(kBoxes[i].bit));
        // Normal means no attribute at all, not just none of the four: a file with only some other
        // bit set leaves all five boxes clear. Checking it runs CheckBox5Click(), which finds the
        // four already clear when attr is 0.
        m_boxes[4]->setChecked(attr == 0);
    } catch (const std::exception&) {
        msg::beep();
        msg::box(msg::Kind::Error, QStringLiteral("Problem encountered acquiring\rattributes "
                                                  "statistics used to\rupdate attributes "
                                                  "check-boxes."));
    }
}

void AttributesPage::FileListBox2Change()
{
    const qint32 count = m_fileList->count();
    // One selected file is enough to keep the boxes; an empty list passes straight through and
    // clears them.
    for (qint32 i = 0; i < count; ++i)
        if (m_fileList->selected(i))
            return;
    for (QCheckBox* box : m_boxes)
        box->setChecked(false);
}

void AttributesPage::btnAttributesSetClick()
{
    // Being static, it is built at the first press and reused, so what depends on the page is
    // passed to run() instead.
    static const SelectionWalk walk{
        QStringLiteral("Last attribute change attempt failed ~"),
        QStringLiteral("; successfully set: "),
        QStringLiteral("AttributesPanel"),
        QStringLiteral("Failed to update\rError Log table.\r\rFile: "),
        QStringLiteral("Files successfully set: "),
        /*finalStepsCoverChecks=*/true,
    };
    // The boxes are read for every file; "Normal" is not read: it and no box
    // checked both clear all four attributes.
    walk.run(m_state, *m_fileList, *m_gauge, [this](const QByteArray& path) {
        // Starts at 0, and a bit is added at most once, so with distinct bits the sum is the same
        // as an OR.
        quint16 word = 0;
        if (m_boxes[0]->isChecked())
            word += dosfiles::attrSystem;
        if (m_boxes[1]->isChecked())
            word += dosfiles::attrHidden;
        if (m_boxes[2]->isChecked())
            word += dosfiles::attrReadOnly;
        if (m_boxes[3]->isChecked())
            word += dosfiles::attrArchive;
        // A result of 0 means the attributes were set; the walk gets true for it.
        return dosfiles::FileSetAttr(path, word) == 0;
    });
}
