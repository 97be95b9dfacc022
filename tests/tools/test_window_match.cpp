// The picture pmo-render writes must be the one the window shows after opening the same file.
#include "tests/support/RecordImages.h"
#include "ui/TDialogs.h"
#include "ui/Vezodoziri3_U.h"

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>
#include <utility>

namespace {

// Answers the open dialog with one prepared path; any message box fails the test.
class OpenFileDialogs : public TDialogs
{
public:
    explicit OpenFileDialogs(QString path)
        : path_(std::move(path))
    {
    }

    void showMessage(QWidget*, const QString&, const QString& text, QMessageBox::Icon) override
    {
        ADD_FAILURE() << "unexpected message: " << text.toStdString();
    }
    std::optional<QString> openFileName(QWidget*, const FileRequest&) override { return path_; }
    std::optional<QString> saveFileName(QWidget*, const FileRequest&) override
    {
        return std::nullopt;
    }
    void setClipboardImage(const QImage&) override { }

private:
    QString path_;
};

void appendRecord(QByteArray& file, std::uint8_t code, double value, std::uint32_t colour, bool pen)
{
    const Bytes image = recordImage(code, value, colour, pen ? 1 : 0);
    file.append(reinterpret_cast<const char*>(image.data()), static_cast<qsizetype>(image.size()));
}

TEST(PmoRenderWindow, PngEqualsTheWindowsPictureAfterOpening)
{
    QTemporaryDir dir;
    const QString input = dir.filePath("haus.pmo");
    QByteArray bytes;
    appendRecord(bytes, 1, 100, clRed, true);
    appendRecord(bytes, 4, 90, clRed, true);
    appendRecord(bytes, 5, 45, clBlue, true);
    appendRecord(bytes, 1, 80, clBlue, true);
    appendRecord(bytes, 7, 30, clGreen, false);
    appendRecord(bytes, 2, 120, clGreen, true);
    QFile file(input);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(bytes), bytes.size());
    file.close();

    TForm1 window(std::make_unique<OpenFileDialogs>(input));
    window.Oeffnen1Click();
    ASSERT_EQ(window.pumoliste.count(), 6u);
    const int width = window.pumoliste.Width();
    const int height = window.pumoliste.Height();
    const QImage shown(reinterpret_cast<const uchar*>(window.pumoliste.Bits()), width, height,
                       window.pumoliste.BytesPerLine(), QImage::Format_RGB32);

    const QString output = dir.filePath("haus.png");
    QProcess render;
    render.start(QStringLiteral(PMO_RENDER_PATH),
                 { "--size", QString("%1x%2").arg(width).arg(height), input, "-o", output });
    ASSERT_TRUE(render.waitForFinished(60000));
    ASSERT_EQ(render.exitCode(), 0) << render.readAllStandardError().toStdString();
    EXPECT_TRUE(QImage(output).convertToFormat(QImage::Format_RGB32) == shown);
}

} // namespace

int main(int argc, char* argv[])
{
    // Test discovery runs the program at build time, where no display may be set.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    // Its windows keep their drawings in the build tree, not in the user's state folder.
    qputenv("XDG_STATE_HOME", TEST_STATE_HOME);
    QApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
