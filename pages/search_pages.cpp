#include "search_pages.h"

#include "field_reader.h"
#include "generation_run.h"
#include "page_lines.h"
#include "page_set.h"
#include "run_context.h"
#include "search_index.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <set>
#include <thread>

std::vector<SearchDay> diaryDaysOf(const DiaryReading& reading, const std::filesystem::path& path,
                                   const std::string& shown)
{
    FieldReader reader;
    reader.setRules(reading.rules);
    reader.open(path, shown);
    return readSearchDays(reader, *reading.text);
}

namespace {

// What the build takes from the run, all of it before the run goes on.
struct IndexInputs {
    DiaryReading reading;
    std::filesystem::path diary;
    std::optional<PageMonth> diaryMonth;
    std::filesystem::path output;
    bool keepUnchanged = false;  // the page set's: pages whose bytes are in place stay
};

// The days of each month, read on a thread of their own and handed to the index in month order,
// a few months ahead of it at most: the reading (a kept diary, or its cache entry) and the index's
// own work then share the processors with the run's pages.
class MonthDaysFeed {
public:
    using Read = std::function<std::vector<SearchDay>(PageMonth)>;

    MonthDaysFeed(std::vector<PageMonth> months, Read read, const std::atomic<bool>& stop)
        : months_(std::move(months)), read_(std::move(read)), stop_(stop), reader_([this] { readAll(); })
    {
    }
    // Stops the reading after the month it is at and waits for it.
    ~MonthDaysFeed()
    {
        {
            const std::lock_guard lock(mutex_);
            left_ = true;
        }
        changed_.notify_all();
        reader_.join();
    }
    MonthDaysFeed(const MonthDaysFeed&) = delete;
    MonthDaysFeed& operator=(const MonthDaysFeed&) = delete;

    // The next month and its days, in order; nothing after the last. Rethrows what the reading threw.
    std::optional<std::pair<PageMonth, std::vector<SearchDay>>> next()
    {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return !ready_.empty() || done_; });
        if (ready_.empty()) {
            if (failure_)
                std::rethrow_exception(failure_);
            return std::nullopt;
        }
        auto month = std::move(ready_.front());
        ready_.pop_front();
        changed_.notify_all();
        return month;
    }

private:
    static constexpr std::size_t kAhead = 4;

    void readAll()
    {
        std::exception_ptr failure;
        try {
            for (const PageMonth& month : months_) {
                if (stop_)
                    break;
                std::vector<SearchDay> days = read_(month);
                std::unique_lock lock(mutex_);
                changed_.wait(lock, [this] { return ready_.size() < kAhead || left_; });
                if (left_)
                    break;
                ready_.emplace_back(month, std::move(days));
                changed_.notify_all();
            }
        } catch (...) {
            failure = std::current_exception();
        }
        {
            const std::lock_guard lock(mutex_);
            failure_ = failure;
            done_ = true;
        }
        changed_.notify_all();
    }

    const std::vector<PageMonth> months_;
    const Read read_;
    const std::atomic<bool>& stop_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<std::pair<PageMonth, std::vector<SearchDay>>> ready_;
    std::exception_ptr failure_;
    bool done_ = false;   // the reading ended (failure_ says whether it failed)
    bool left_ = false;   // the index no longer takes months
    std::thread reader_;  // last: it starts once everything above is ready
};

std::unique_ptr<SearchIndexWriter> makeIndex(const IndexInputs& in, const std::map<PageMonth, KeptMonthDiary>& kept,
                                             MonthDigests& digests, const std::atomic<bool>& stop)
{
    // The diary's days go to their own months, as the pages put them; a day without a month of
    // its own stays with the diary's.
    std::map<PageMonth, std::vector<SearchDay>> fromDiary;
    for (SearchDay& day : diaryDaysOf(in.reading, in.diary, std::string(page::kDiarySource))) {
        const std::optional<PageMonth> month = monthOfDay(day);
        if (month || in.diaryMonth)
            fromDiary[month ? *month : *in.diaryMonth].push_back(std::move(day));
    }
    std::set<PageMonth> months;
    for (const auto& entry : fromDiary)
        months.insert(entry.first);
    for (const auto& entry : kept)
        months.insert(entry.first);

    // Only the feed's thread reads the diary's months and the digests from here on.
    MonthDaysFeed feed(
        {months.begin(), months.end()},
        [&](PageMonth month) {
            if (const auto diary = fromDiary.find(month); diary != fromDiary.end())
                return std::move(diary->second);
            return digests.searchDaysOf(in.reading, month, kept.at(month));
        },
        stop);
    auto index = std::make_unique<SearchIndexWriter>(in.output, in.keepUnchanged);
    while (auto month = feed.next()) {
        if (stop)
            return nullptr;
        index->addMonth(month->first, month->second);
    }
    if (stop)
        return nullptr;
    index->finish();
    return index;
}

}  // namespace

SearchIndexBuild::SearchIndexBuild(FolderRun& run, const std::map<PageMonth, KeptMonthDiary>& kept)
{
    RunContext& context = run.context();
    // The set is opened (the output folder locked) before the index writes anything there.
    const bool keepUnchanged = run.pageSet().keepsUnchanged();
    IndexInputs in{diaryReadingOf(context), context.diaryPath(), diaryMonthOf(context.state.year, context.state.month),
                   context.output, keepUnchanged};
    MonthDigests& digests = context.digests;
    made_ = std::async(std::launch::async,
                       [in = std::move(in), &kept, &digests, this] { return makeIndex(in, kept, digests, stop_); });
}

SearchIndexBuild::~SearchIndexBuild()
{
    stop_ = true;
    if (made_.valid())
        made_.wait();
}

void SearchIndexBuild::addTo(FolderRun& run)
{
    RunContext& context = run.context();
    while (made_.wait_for(std::chrono::milliseconds(20)) != std::future_status::ready)
        context.eventPoint();
    std::unique_ptr<SearchIndexWriter> index;
    try {
        index = made_.get();
    } catch (...) {
        context.digests.sayCacheFailure(context);
        throw;
    }
    context.digests.sayCacheFailure(context);
    index->handTo(run.pageSet());
}
