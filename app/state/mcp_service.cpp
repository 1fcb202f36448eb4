/*
 * Supplies an endpoint that keeps its settings and sends notifications but opens no socket, so its
 * status queries return fixed, empty answers.
 */
#include "state/mcp_service.h"

namespace {

class InertMcpService final : public McpService {
public:
    explicit InertMcpService(std::function<void()> notify) : notify_(std::move(notify)) {}

    bool listening() const override { return false; }
    QString lastError() const override { return {}; }
    int sessionCount() const override { return 0; }
    McpToolCounts toolCounts() const override { return {}; }

    QCoro::Task<void> applyConfig(McpConfig config) override
    {
        config_ = std::move(config);
        // Passing false leaves the single notification to the next line; stopped(false) is still
        // emitted.
        if (!config_.enabled) co_await stop(false);
        // Calling an empty std::function would throw, hence the test.
        if (notify_) notify_();
    }

    QCoro::Task<void> stop(bool notify) override
    {
        if (notify && notify_) notify_();
        emit stopped(notify);
        co_return;
    }

private:
    std::function<void()> notify_;
};

}  // namespace

std::unique_ptr<McpService> makeInertMcpService(std::function<void()> notify)
{
    return std::make_unique<InertMcpService>(std::move(notify));
}
