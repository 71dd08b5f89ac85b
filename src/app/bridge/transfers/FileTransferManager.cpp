#include "app/bridge/transfers/FileTransferManager.h"

#include <QtCore/QtGlobal>
#include <QtNetwork/QHostAddress>
#include <QtNetwork/QHostInfo>

FileTransferManager& FileTransferManager::Instance()
{
    static FileTransferManager* const manager = new FileTransferManager(FileTransferAdapter::Instance());
    return *manager;
}

FileTransferManager::FileTransferManager(FileTransferAdapter& adapter) : m_adapter(adapter) {}

bool FileTransferManager::Download(const std::string& url, const std::string& filePath)
{
    qInfo("++ Called Download in FileTransferManager");
    m_adapter.setDelegate(this);
    return m_adapter.downloadFile(url, filePath);
}

bool FileTransferManager::uploadFile(const std::string& filePath, const std::string& destinationUrl, bool secure)
{
    qInfo("++ Called uploadFile in FileTransferManager");
    m_adapter.setDelegate(this);
    return m_adapter.uploadFile(filePath, destinationUrl, secure);
}

void FileTransferManager::onDownloadCompleted(bool downloaded, const std::string& filePath)
{
    if (FileTransferManagerDelegate* delegate = m_delegate.load())
        delegate->onDownloadCompleted(downloaded, filePath);
}

void FileTransferManager::onUploadCompleted(bool uploaded, const std::string& text)
{
    if (FileTransferManagerDelegate* delegate = m_delegate.load())
        delegate->onUploadCompleted(uploaded, text);
}

std::string FileTransferManager::getIPAddress()
{
    const QString hostName = QHostInfo::localHostName();
    if (hostName.isEmpty()) {
        qInfo("gethostname szBuffer = ");
        return "none";
    }
    for (const QHostAddress& address : QHostInfo::fromName(hostName).addresses()) {
        if (address.protocol() == QAbstractSocket::IPv4Protocol)
            return address.toString().toStdString();
    }
    qInfo("no gethostbyname() szBuffer = %s", qPrintable(hostName));
    return hostName.toStdString();
}
