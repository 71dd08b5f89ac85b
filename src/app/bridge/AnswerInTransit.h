#pragma once

#include <memory>

// One answer on its way from a handler's thread to the page. Answers reach
// the page by way of the back-end thread, while a script a handler runs goes
// to the page at once; so the thread that gave an answer does not wait for
// it, but its next script waits until the answers it gave before have
// arrived (IJavascriptSink::ExecuteJavascript asks). The page thus sees a
// thread's answers and scripts in the order the thread made them.
class AnswerInTransit {
public:
    // Counts one more answer of the calling thread under way.
    AnswerInTransit();
    // The answer arrived, or was dropped unrun: the thread's scripts may pass.
    ~AnswerInTransit();
    AnswerInTransit(AnswerInTransit&& other) noexcept;
    AnswerInTransit& operator=(AnswerInTransit&&) = delete;
    AnswerInTransit(const AnswerInTransit&) = delete;
    AnswerInTransit& operator=(const AnswerInTransit&) = delete;

    // Returns once every answer the calling thread sent has arrived; at once
    // on a thread that never sent one.
    static void WaitForCallingThreadsAnswers();

private:
    class ThreadRecord;
    // The calling thread's record, null before its first answer.
    static std::shared_ptr<ThreadRecord>& CallingThreadsRecord();

    // Null once moved from.
    std::shared_ptr<ThreadRecord> m_record;
};
