#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <functional>
#include <utility>
#include <vector>

class QuadrinDriver;

// Replaces the handheld logger's copy of the sensor datasheets with the
// files the program ships: the .sds files of the sensors folder, the sensor
// catalogue (in the interface language when there is one) and
// datasheet.lang, sent in pieces of 1024 bytes over the logger's file
// system; the folder's other files go once every file was sent.
class QvxDatasheetTransfer {
public:
    static constexpr int kPieceBytes = 1024;
    static constexpr int kMaxEntriesCleared = 1000;

    // The logger's folder, in its own file system's notation.
    static QString TargetFolder();

    // `progress` takes 0-100 of the transfer (may be empty).
    QvxDatasheetTransfer(QuadrinDriver& link, QString sensorsFolder, QString languageAbbreviation,
                         std::function<void(int)> progress);

    // The names to send, in order, with the sensors' own numbered files
    // left out.
    static QStringList SelectFiles(const QString& sensorsFolder, const QString& languageAbbreviation);

    // False when any shipped file could not be read, or a file could not be
    // deleted, opened or written on the logger; the others are sent still.
    bool Run();

private:
    using NamedContent = std::pair<QString, QByteArray>;

    std::vector<NamedContent> ReadSelection();
    // The names in the logger's datasheet folder.
    QStringList ListTargetFolder();
    void RemoveFilesNotSent(const std::vector<NamedContent>& sent);
    void Send(const std::vector<NamedContent>& files);
    void ReportSent(int pieceBytes);

    QuadrinDriver& m_link;
    const QString m_sensorsFolder;
    const QString m_language;
    const std::function<void(int)> m_progress;
    bool m_failed = false;
    qint64 m_total = 0;
    qint64 m_sent = 0;
    int m_nextReport = 0;
};
