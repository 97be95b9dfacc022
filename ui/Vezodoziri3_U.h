#pragma once

#include "commands/Pumoliste_U.h"
#include "commands/Repetition.h"
#include "document/DrawingDocument.h"
#include "document/DrawingObserver.h"
#include "turtle/Pumo_U.h"
#include "ui/Anchors.h"
#include "ui/ScrollGatherer.h"
#include "ui/TDialogs.h"
#include "writers/ModelExtent.h"
#include "writers/PictureSettings.h"

#include <QMainWindow>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <exception>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

class CommandTableModel;
class QAction;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QMenuBar;
class QPainter;
class QPushButton;
struct ModelLayout;
struct PrintModel;
enum class SolidFormat;
struct TubeSettings;
class QRadioButton;
class QScrollArea;
class QScrollBar;
class QTableView;
class TColorGrid;
class TFileDialog;
class TPaintBox;
class ViewCommands;

// The program's only window: the command panel, the colour grid, the command table and the
// drawing area with its three view scroll bars, and the menu. It shows the drawing document
// beneath it: every handler turns its event into one call on the document, and the window
// follows what the document tells it.
class TForm1 : public QMainWindow, private DrawingObserver
{
    Q_OBJECT

    // First, so that the names below can refer into it. The children that show the document
    // share it, so that it ends after the last of them, whatever their order.
    const std::shared_ptr<DrawingDocument> document_;

public:
    explicit TForm1(std::unique_ptr<TDialogs> dialogs = {}, QWidget* parent = nullptr);
    ~TForm1() override;

    // The components, in the order of the layout.
    QGroupBox* GroupBox1 = nullptr;
    QGroupBox* GroupBox2 = nullptr;
    QGroupBox* GroupBox3 = nullptr;
    QGroupBox* GroupBox4 = nullptr;
    QPushButton* Button1 = nullptr;
    QPushButton* Button2 = nullptr;
    QTableView* StringGrid1 = nullptr;
    TColorGrid* ColorGrid1 = nullptr;
    QRadioButton* RadioButton1 = nullptr;
    QRadioButton* RadioButton2 = nullptr;
    QRadioButton* RadioButton3 = nullptr;
    QRadioButton* RadioButton4 = nullptr;
    QRadioButton* RadioButton5 = nullptr;
    QRadioButton* RadioButton6 = nullptr;
    QRadioButton* RadioButton7 = nullptr;
    QRadioButton* RadioButton8 = nullptr;
    QCheckBox* CheckBox1 = nullptr;
    QCheckBox* CheckBox2 = nullptr;
    TPaintBox* PaintBox1 = nullptr;
    QScrollBar* ScrollBar1 = nullptr;
    QScrollBar* ScrollBar2 = nullptr;
    QScrollBar* ScrollBar3 = nullptr;
    QLineEdit* Edit1 = nullptr;
    QLineEdit* Edit2 = nullptr;
    QLineEdit* Edit3 = nullptr;
    QLineEdit* Edit4 = nullptr;
    QLineEdit* Edit5 = nullptr;
    QLineEdit* Edit6 = nullptr;
    QLineEdit* Edit7 = nullptr;
    QLineEdit* Edit8 = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QMenuBar* MainMenu1 = nullptr;
    QMenu* Datei1 = nullptr;
    QAction* Oeffnen1 = nullptr;
    QAction* Speichern1 = nullptr;
    // "Letzte Zeichnung wiederherstellen": the drawing a window left when it ended.
    QAction* Wiederherstellen1 = nullptr;
    QAction* Beenden1 = nullptr;
    QMenu* Bearbeiten1 = nullptr;
    QAction* Neuzeichnen1 = nullptr;
    QAction* Kopieren1 = nullptr;
    QAction* Allesloeschen1 = nullptr;
    // "Wiederholen …": the newest commands appended again, as often as asked.
    QAction* Wiederholen1 = nullptr;
    QAction* Info1 = nullptr;
    TFileDialog* OpenDialog1 = nullptr;
    TFileDialog* SaveDialog1 = nullptr;
    // The commands that take the drawing out of the window, under "Datei".
    QAction* Bildspeichern1 = nullptr;
    QAction* Modellspeichern1 = nullptr;
    QAction* Drucken1 = nullptr;

    // Error code of the latest input or file check: 0 none, 1 no number, 2 out of range,
    // 3 missing or malformed command file, 4 inadmissible file name.
    std::int32_t fehler = 0;
    // Positions of ScrollBar2, ScrollBar1 and ScrollBar3 at their latest scroll events, kept
    // by the document.
    double& winkel_x = document_->angles().x;
    double& winkel_y = document_->angles().y;
    double& winkel_z = document_->angles().z;

    // The view turtle (only its orientation is used) and the list turtle with the picture,
    // both the document's.
    tpumo& pumo = document_->view();
    tpumoliste& pumoliste = document_->list();

    DrawingDocument& document() { return *document_; }
    const DrawingDocument& document() const { return *document_; }

    // Window and redraw.
    void FormCreate();
    void Zeichnen(double dx, double dy, double dz);
    void PaintBox1Paint(QPainter& painter);

    // Command entry and the command table.
    void Fehlermeldung();
    void Eingabe(QLineEdit* edit, double& wert, double min, double max);
    void StartTab(QTableView* grid);
    void TabAusgabe(QTableView* grid);
    int Radiobuttonindex() const;
    void Button1Click();
    void Button2Click();
    void RadioButtonClick(int n);
    void RadioButton1Click() { RadioButtonClick(1); }
    void RadioButton2Click() { RadioButtonClick(2); }
    void RadioButton3Click() { RadioButtonClick(3); }
    void RadioButton4Click() { RadioButtonClick(4); }
    void RadioButton5Click() { RadioButtonClick(5); }
    void RadioButton6Click() { RadioButtonClick(6); }
    void RadioButton7Click() { RadioButtonClick(7); }
    void RadioButton8Click() { RadioButtonClick(8); }
    void EditKeyPress(int n, QChar& key);
    void Edit1KeyPress(QChar& key) { EditKeyPress(1, key); }
    void Edit2KeyPress(QChar& key) { EditKeyPress(2, key); }
    void Edit3KeyPress(QChar& key) { EditKeyPress(3, key); }
    void Edit4KeyPress(QChar& key) { EditKeyPress(4, key); }
    void Edit5KeyPress(QChar& key) { EditKeyPress(5, key); }
    void Edit6KeyPress(QChar& key) { EditKeyPress(6, key); }
    void Edit7KeyPress(QChar& key) { EditKeyPress(7, key); }
    void Edit8KeyPress(QChar& key) { EditKeyPress(8, key); }

    // View rotation, colours and glyph visibility (ui/ViewHandlers.cpp).
    void CheckBox2Click();
    void ColorGrid1Change();
    void ScrollBar1Scroll(int& ScrollPos);
    void ScrollBar2Scroll(int& ScrollPos);
    void ScrollBar3Scroll(int& ScrollPos);
    void Neuzeichnen1Click();

    // Menu commands and file naming (ui/MenuHandlers.cpp).
    QString Dateiname(const QString& s) const;
    void Oeffnen1Click();
    void Speichern1Click();
    void Beenden1Click();
    void Kopieren1Click();
    void Allesloeschen1Click();
    void Info1Click();
    // Asks in a dialog of its own how many of the newest commands to repeat and how often
    // (ui/RepeatHandlers.cpp); the window waits for it without blocking the caller.
    void Wiederholen1Click();
    // Appends the repetition as one change of the list and draws it.
    void Wiederholen(const Repetition& repetition);
    // The count the dialog offers first: the commands added since the last repetition or since
    // the start; with none, the last repetition's count; at most the whole list.
    std::size_t repetitionStart() const;
    // Appends the newest drawing left by a window that has ended, as "Öffnen" would
    // (ui/KeepHandlers.cpp).
    void Wiederherstellen1Click();

    // Export and printing (ui/ExportHandlers.cpp).
    void Bildspeichern1Click();
    void Modellspeichern1Click();
    void Drucken1Click();
    // How the picture is drawn as the window shows it now: every export and print takes it.
    PictureSettings pictureSettings() const;

    // Opens a command file as "Öffnen" does once the dialog has given its name.
    void openCommandFile(const QString& path);
    // Opens each file in turn, as given on the command line or dropped on the window; a relative
    // name is taken from the current folder.
    void openCommandFiles(const QStringList& paths);

    void FormResize();
    void FormClose();

    // The decimal separator of numbers shown and read ("," or "."); the system locale's at start.
    char decimalSeparator() const { return decimalSeparator_; }
    void setDecimalSeparator(char separator);

    TDialogs& dialogs() const { return *dialogs_; }

    // Sizes and centres the window for a screen whose free area is available: at the layout's
    // size where that fits, else as large as fits, its panels scrolling.
    void fitToScreen(const QRect& available);

    // Shows an exception that ended a handler, as the application's error box does.
    void showException(const std::exception& error);
    // Tells, once each, where the earlier content of files whose save was interrupted is kept.
    void showEarlierContentNotices();

signals:
    // The picture has been drawn anew.
    void pictureDrawn();

private:
    // What the document tells the window.
    void changed(std::size_t firstRow) override;
    void viewChanged() override;
    void keptWorkChanged() override;
    void pictureChanged(const PictureChange& change) override;

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    // The handlers named after the radio buttons and edits, in the order of the controls.
    static constexpr std::array<void (TForm1::*)(), 8> kRadioButtonClicks
        = { &TForm1::RadioButton1Click, &TForm1::RadioButton2Click, &TForm1::RadioButton3Click,
            &TForm1::RadioButton4Click, &TForm1::RadioButton5Click, &TForm1::RadioButton6Click,
            &TForm1::RadioButton7Click, &TForm1::RadioButton8Click };
    static constexpr std::array<void (TForm1::*)(QChar&), 8> kEditKeyPresses
        = { &TForm1::Edit1KeyPress, &TForm1::Edit2KeyPress, &TForm1::Edit3KeyPress,
            &TForm1::Edit4KeyPress, &TForm1::Edit5KeyPress, &TForm1::Edit6KeyPress,
            &TForm1::Edit7KeyPress, &TForm1::Edit8KeyPress };

    // The property by which each radio button carries its command code.
    static constexpr const char* kCommandProperty = "befehl";

    void createControls(QWidget* client);
    void createCommandPanel();
    void createColourPanel();
    void createTablePanel();
    void createDrawingPanel();
    void createButtons(QWidget* client);
    // The menu bar; its menus and items come from the menu table.
    void createMenu();
    struct MenuEntry;
    static std::span<const MenuEntry> menuTable();
    void createMenuItems();
    // Asks the table whether each item of menu can be chosen now, and which is checked.
    void refreshMenu(QMenu* menu);
    void createDialogs();
    void setTabOrders();
    void recordAnchors();
    void connectHandlers();
    void followRepetitionMark();
    void connectScrollBar(QScrollBar* bar, void (TForm1::*handler)(int&));
    void runScrollHandler(QScrollBar* bar, int position);
    void applyTableShape(QTableView* grid) const;
    bool scrollBarEvent(QScrollBar* bar, QEvent* event);
    bool editEvent(int n, QEvent* event);
    // The list's mirror in the user's state folder (ui/KeepHandlers.cpp).
    void startKeepingList();
    // Tells once per window, after the command that found it, that the list can no longer be
    // kept.
    void noticeKeepingFailure();
    void offerLeftDrawing();
    bool refuseEmptyDrawing(const QString& what);
    std::optional<QString> askExportName(const QString& filters);
    // Whether an export may write these files: true when none exists or the user chose to
    // replace them.
    bool mayReplace(const QStringList& paths);
    void showExportFailure(const QString& path, const std::string& failure);
    bool saveObjModel(tpumoliste& model, const PictureSettings& picture, const QString& path);
    // A printable model in its solid format, as pmo-render writes it.
    bool saveSolidModel(const PrintModel& printable, SolidFormat format, const QString& path);
    // The saved model's size, and with a printable model's layout how it was turned and fitted.
    void showModelSize(const QString& path, const std::optional<ModelExtent>& extent,
                       std::uint64_t leftOut, const ModelLayout* layout = nullptr,
                       const PrintModel* model = nullptr);

    std::array<QRadioButton*, 8> radioButtons() const;
    std::array<QLineEdit*, 8> edits() const;
    // Checks radio button n, if it is not checked yet, and runs its click handler.
    void chooseCommandOf(int n);
    void focusAndSelect(QLineEdit* edit);

    // Runs a handler so that an exception leaving it is shown in the error box instead of
    // ending the program; the state reached stays.
    template<class Handler> auto guarded(Handler handler)
    {
        return [this, handler]() {
            try {
                handler();
            } catch (const std::exception& error) {
                showException(error);
            }
            showEarlierContentNotices();
        };
    }

    struct ScrollHandler
    {
        QScrollBar* bar;
        void (TForm1::*handler)(int&);
    };

    std::unique_ptr<TDialogs> dialogs_;
    std::vector<ScrollHandler> scrollHandlers_;
    ScrollGatherer scrollGatherer_;
    // Where the next file dialog of either kind opens: the folder of the file chosen last.
    QString fileFolder_;
    CommandTableModel* tableModel_ = nullptr;
    QWidget* client_ = nullptr;
    QScrollArea* clientScroll_ = nullptr;
    // Zoom, playback and the sharp picture (ui/ViewCommands.cpp).
    ViewCommands* viewCommands_ = nullptr;
    Anchors anchors_;
    char decimalSeparator_ = '.';
    // The list's length after the last repetition, and that repetition's count of commands.
    std::size_t repeatedUpTo_ = 0;
    std::size_t lastRepetition_ = 0;
    // Whether the pupil has been told that the list can no longer be kept.
    bool keepingFailureShown_ = false;
    // A scroll bar's handler turns the view: the bars are not set from the view meanwhile.
    bool scrolling_ = false;
};
