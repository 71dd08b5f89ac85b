#include "platform/dialogs/ScriptedFileDialogs.h"

namespace Platform {

std::string ScriptedFileDialogs::Show(const FileDialogRequest& request)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_shown.push_back(request);
    if (m_answers.empty())
        return std::string();
    std::string answer = std::move(m_answers.front());
    m_answers.pop_front();
    return answer;
}

void ScriptedFileDialogs::QueueAnswer(std::string path)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_answers.push_back(std::move(path));
}

std::vector<FileDialogRequest> ScriptedFileDialogs::Shown() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_shown;
}

}  // namespace Platform
