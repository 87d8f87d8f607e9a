#include "window_run.h"

#include "failure_text.h"
#include "run_gate.h"
#include "run_state.h"

#include <QCoreApplication>

namespace {

// Processing window events costs far more than a field; a person cannot tell 10 ms apart.
constexpr auto kEventInterval = std::chrono::milliseconds(10);
constexpr unsigned kClockEvery = 64;

}  // namespace

WindowRun::After WindowRun::run(const std::function<void()>& body, bool afterSave)
{
    state_ = State::Running;
    eventPointCount_ = 0;
    lastEvents_ = std::chrono::steady_clock::now();
    try {
        body();
    } catch (const RunEnded&) {
        state_ = State::Ending;
    } catch (const RunRefused& refusal) {
        appendStatus(refusal.what());
    } catch (const std::exception& error) {
        window_.showFailure(QString::fromStdString(failureText(error)), afterSave);
    }
    // Input that waited while the run had no event point (the latest days are collected without
    // one) was made during the run: it is taken now, while the run still counts as going, so that
    // a queued press of "edit html" is ignored rather than starting another run.
    if (state_ != State::Ending)
        QCoreApplication::processEvents();
    const bool ending = state_ == State::Ending;
    state_ = State::Idle;
    if (ending)
        return After::Close;
    return saveWaiting_ ? After::RunAgain : After::Nothing;
}

bool WindowRun::ask(const std::function<bool()>& ask)
{
    if (state_ == State::Running)
        state_ = State::Asking;
    const bool answer = ask();
    if (state_ == State::Asking)
        state_ = State::Running;
    return answer;
}

bool WindowRun::endAtNextPoint()
{
    if (state_ == State::Idle)
        return false;
    state_ = State::Ending;
    return true;
}

void WindowRun::eventPoint(ScratchTexts& scratch)
{
    if (state_ == State::Ending)
        throw RunEnded();
    if (!everyPoint_) {
        if (++eventPointCount_ % kClockEvery != 0)
            return;
        if (std::chrono::steady_clock::now() - lastEvents_ < kEventInterval)
            return;
    }
    window_.showScratch(scratch);
    QCoreApplication::processEvents();
    window_.takeEdits(scratch);
    lastEvents_ = std::chrono::steady_clock::now();
    if (state_ == State::Ending)
        throw RunEnded();
}
