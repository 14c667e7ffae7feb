/*
 * Checks how the router walks an ordered list of targets to query or run a command: the first one
 * that handles the id answers, and those behind it are not asked to run it. Fake targets hold a
 * prepared state for each id and record what they ran, so each test can tell who answered. The
 * last test replaces the route from within a running command.
 */
#include "CCommandRouter.h"

#include "FakeCmdTarget.h"

#include <gtest/gtest.h>

namespace {
// The route as the frame sets it: view, document, frame, application.
struct CRouteFixture : ::testing::Test {
    CFakeCmdTarget view, document, frame, application;
    CCommandRouter router;
    void SetUp() override { router.SetRoute({&view, &document, &frame, &application}); }
};
} // namespace

TEST_F(CRouteFixture, FirstTargetWithAHandlerAnswersAndRuns) {
    // The two answers differ in both fields, so enabled with check 0 can only be the document's.
    document.Handle(57603, true, 0);
    frame.Handle(57603, false, 1);
    application.Handle(57664);

    const CCommandState save = router.QueryState(57603);
    EXPECT_TRUE(save.handled);
    EXPECT_TRUE(save.enabled) << "the document answers before the frame";
    EXPECT_EQ(save.check, 0);

    EXPECT_TRUE(router.Execute(57603));
    EXPECT_TRUE(router.Execute(57664));
    EXPECT_EQ(document.Executed(), (std::vector<UINT>{57603}));
    EXPECT_TRUE(frame.Executed().empty());
    // No other target handles 57664, so the walk had to reach the end of the route.
    EXPECT_EQ(application.Executed(), (std::vector<UINT>{57664}));
}

TEST_F(CRouteFixture, UnhandledCommandIsDisabledAndRunsNothing) {
    const CCommandState state = router.QueryState(32856);
    EXPECT_FALSE(state.handled);
    EXPECT_FALSE(state.enabled);
    EXPECT_FALSE(router.Execute(32856));
    EXPECT_FALSE(router.ExecuteIfEnabled(32856));
}

TEST_F(CRouteFixture, DisabledCommandRunsOnlyWhenAskedDirectly) {
    view.Handle(32877, false, 0);
    EXPECT_FALSE(router.ExecuteIfEnabled(32877));
    EXPECT_TRUE(view.Executed().empty());
    // Execute does not look at the enabled state; a caller that must respect it uses
    // ExecuteIfEnabled.
    EXPECT_TRUE(router.Execute(32877));
    EXPECT_EQ(view.Executed(), (std::vector<UINT>{32877}));
}

TEST_F(CRouteFixture, NullTargetsAreSkipped) {
    frame.Handle(32807);
    // Nulls stand both first and between real targets, and the document has no handler, so the
    // walk must pass all three to reach the frame.
    router.SetRoute({nullptr, &document, nullptr, &frame});
    EXPECT_TRUE(router.QueryState(32807).enabled);
    EXPECT_TRUE(router.Execute(32807));
    EXPECT_EQ(frame.Executed(), (std::vector<UINT>{32807}));
}

namespace {
// Switching the view takes the old view off the route while its command runs.
class CSwitchingTarget final : public CCmdTarget {
public:
    explicit CSwitchingTarget(CCommandRouter& router) : m_router(router) {}
    // A null update means run the command, otherwise only its state is asked for. Returning false
    // passes the id on to the next target.
    bool OnCmdMsg(UINT id, CCmdUI* update) override {
        if (id != 32808)
            return false;
        if (!update)
            m_router.SetRoute({});
        return true;
    }

private:
    CCommandRouter& m_router;
};
} // namespace

TEST_F(CRouteFixture, CommandThatChangesTheRouteEndsTheWalk) {
    CSwitchingTarget switching(router);
    document.Handle(32808);
    router.SetRoute({&switching, &document});
    EXPECT_TRUE(router.Execute(32808));
    EXPECT_TRUE(router.Route().empty());
    // The document handles the same id, so its empty record shows that the old route was not
    // walked any further.
    EXPECT_TRUE(document.Executed().empty());
}
