#pragma once

#include "ui/TDialogs.h"

#include <QImage>
#include <QList>
#include <QPrinter>
#include <QString>
#include <QStringList>

#include <deque>
#include <functional>
#include <optional>
#include <vector>

struct ShownMessage
{
    QString caption;
    QString text;
    QMessageBox::Icon icon;
};

// Records everything the window shows and answers its file dialogs from prepared queues; an
// empty queue answers as a cancelled dialog. The hooks let a test act at the moment a dialog or
// the clipboard is used.
class FakeDialogs : public TDialogs
{
public:
    std::vector<ShownMessage> messages;
    std::deque<std::optional<QString>> openAnswers;
    std::deque<std::optional<QString>> saveAnswers;
    // The questions the file dialogs were asked, oldest first.
    std::vector<FileRequest> openRequests;
    std::vector<FileRequest> saveRequests;
    QList<QImage> clipboard;
    std::function<void()> onOpen;
    std::function<void()> onClipboard;
    // The print dialogs' answers: a PDF file to print into, or nothing for a cancelled dialog.
    std::deque<std::optional<QString>> printAnswers;
    int printDialogs = 0;
    // What the print dialog found set up for a file when it opened: the file's name and the
    // document's.
    std::vector<QString> printFileSuggestions;
    std::vector<QString> printDocNames;
    // The questions asked and their answers, oldest first; an empty queue answers reject.
    std::vector<Question> questions;
    std::deque<bool> questionAnswers;

    void showMessage(QWidget*, const QString& caption, const QString& text,
                     QMessageBox::Icon icon) override
    {
        messages.push_back({ caption, text, icon });
    }

    bool ask(QWidget*, const Question& question) override
    {
        questions.push_back(question);
        if (questionAnswers.empty()) {
            return false;
        }
        const bool answer = questionAnswers.front();
        questionAnswers.pop_front();
        return answer;
    }

    std::optional<QString> openFileName(QWidget*, const FileRequest& request) override
    {
        openRequests.push_back(request);
        if (onOpen) {
            onOpen();
        }
        return next(openAnswers);
    }

    std::optional<QString> saveFileName(QWidget*, const FileRequest& request) override
    {
        saveRequests.push_back(request);
        return next(saveAnswers);
    }

    void setClipboardImage(const QImage& image) override
    {
        if (onClipboard) {
            onClipboard();
        }
        clipboard.append(image);
    }

    bool choosePrinter(QWidget*, QPrinter& printer) override
    {
        ++printDialogs;
        printFileSuggestions.push_back(printer.outputFileName());
        printDocNames.push_back(printer.docName());
        const std::optional<QString> answer = next(printAnswers);
        if (!answer) {
            return false;
        }
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(*answer);
        return true;
    }

private:
    static std::optional<QString> next(std::deque<std::optional<QString>>& answers)
    {
        std::optional<QString> answer;
        if (!answers.empty()) {
            if (answers.front()) {
                answer.emplace(*answers.front());
            }
            answers.pop_front();
        }
        return answer;
    }
};
