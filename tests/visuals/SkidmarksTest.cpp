#include "PresentationTestSupport.h"

#include "visuals/Skidmarks.h"
#include "visuals/SkidmarksManager.h"
#include "visuals/VisualsComponents.h"

#include <gtest/gtest.h>

using namespace NorvikEngine::Visuals;
using NorvikEngine::Host::Node;
using NorvikEngine::Host::Vector3;

namespace {

constexpr Vector3 kUp{0.0f, 1.0f, 0.0f};

class SkidmarksTest : public Testing::PresentationTest {
protected:
    Skidmarks* MakeMarks(int maxMarks = 1024) {
        Node* n = scene->CreateNode("Marks");
        n->SetActive(false); // settings first, then wake, as a scene file does
        auto* m = n->AddComponent<Skidmarks>();
        m->maxMarks = maxMarks;
        n->SetActive(true);
        return m;
    }
    /// A strip of `count` marks 0.5 m apart along +z, starting at z0.
    static int Strip(Skidmarks& m, int count, float z0 = 1.0f, int last = -1) {
        for (int i = 0; i < count; ++i)
            last = m.AddSkidMark({0.0f, 0.0f, z0 + 0.5f * static_cast<float>(i)}, kUp, 0.5f, 0.25f, last);
        return last;
    }
};

TEST_F(SkidmarksTest, RefusesNegativeIntensityAndZeroVectorsAndClampsIntensity) {
    Skidmarks* m = MakeMarks();
    struct Case {
        Vector3 pos, normal;
        float intensity;
        int expected;
    };
    const Case cases[] = {
        {{1, 0, 1}, kUp, -0.1f, -1}, // negative intensity
        {{0, 0, 0}, kUp, 0.5f, -1},  // no position
        {{1, 0, 1}, {0, 0, 0}, 0.5f, -1},
        {{1, 0, 1}, kUp, 3.0f, 0}, // accepted, intensity clamped to 1
    };
    for (const Case& c : cases)
        EXPECT_EQ(m->AddSkidMark(c.pos, c.normal, c.intensity, 0.25f, -1), c.expected);
    EXPECT_EQ(m->numMarks, 1);
    EXPECT_FLOAT_EQ(m->skidmarks[0].intensity, 1.0f);
    EXPECT_FLOAT_EQ(m->skidmarks[0].pos.y, 0.02f); // lifted by groundOffset
}

TEST_F(SkidmarksTest, StripEdgesAndMergingOfCloseMarks) {
    Skidmarks* m = MakeMarks();
    EXPECT_EQ(Strip(*m, 2), 1);
    // Travelling along +z on flat ground: the strip's edges lie along x, half the width each side,
    // and the strip's first mark takes the second one's direction.
    for (int i : {0, 1}) {
        const MarkSection& s = m->skidmarks[static_cast<std::size_t>(i)];
        EXPECT_NEAR(s.posl.x, -0.125f, 1e-6f) << i;
        EXPECT_NEAR(s.posr.x, 0.125f, 1e-6f) << i;
        EXPECT_FLOAT_EQ(s.tangent.w, 1.0f);
    }
    // Less than sqrt(0.1) m from mark 1: merged into it, nothing added.
    EXPECT_EQ(m->AddSkidMark({0.0f, 0.0f, 1.7f}, kUp, 0.5f, 0.25f, 1), 1);
    EXPECT_EQ(m->numMarks, 2);
    EXPECT_EQ(m->AddSkidMark({0.0f, 0.0f, 1.9f}, kUp, 0.5f, 0.25f, 1), 2);
}

TEST_F(SkidmarksTest, MeshJoinsConsecutiveMarksIntoQuads) {
    Skidmarks* m = MakeMarks();
    Strip(*m, 3);
    EXPECT_TRUE(m->updated);
    Frame(); // rebuilt late in the frame
    EXPECT_FALSE(m->updated);
    const auto& v = m->mesh->vertices();
    ASSERT_EQ(v.size(), 8u); // two segments
    const std::vector<std::uint32_t> expected{0, 2, 1, 2, 3, 1, 4, 6, 5, 6, 7, 5};
    EXPECT_EQ(m->mesh->GetTriangles(0), expected);
    EXPECT_EQ(v[0].position, m->skidmarks[0].posl);
    EXPECT_EQ(v[1].position, m->skidmarks[0].posr);
    EXPECT_EQ(v[2].position, m->skidmarks[1].posl);
    EXPECT_FLOAT_EQ(v[2].color.a, 0.5f);
    EXPECT_FLOAT_EQ(v[2].color.r, 0.0f);
    EXPECT_EQ(v[3].uv.x, 1.0f);
    EXPECT_EQ(v[3].uv.y, 1.0f);
}

TEST_F(SkidmarksTest, GapsAfterJumpsAndOverwrittenMarksAreNotDrawn) {
    {
        Skidmarks* m = MakeMarks();
        int last = m->AddSkidMark({0, 0, 1}, kUp, 0.5f, 0.25f, -1);
        last = m->AddSkidMark({0, 0, 1.5f}, kUp, 0.5f, 0.25f, last);
        m->AddSkidMark({0, 0, 2.5f}, kUp, 0.5f, 0.25f, last); // a full metre on: a jump
        m->UpdateSkidmarksMesh();
        EXPECT_EQ(m->mesh->vertexCount(), 4u);
    }
    {
        // Ring of 4 after 6 marks: slots hold marks 4, 5, 2, 3; only segments whose previous mark
        // is numbered above 6 - 4 = 2 are drawn (3→4 and 4→5).
        Skidmarks* m = MakeMarks(4);
        Strip(*m, 6);
        EXPECT_EQ(m->numMarks, 6);
        m->UpdateSkidmarksMesh();
        EXPECT_EQ(m->mesh->vertexCount(), 8u);
        EXPECT_EQ(m->mesh->vertices()[0].position, m->skidmarks[3].posl);
    }
}

TEST_F(SkidmarksTest, AnEarlierFramesMarksCanBeShownAloneAcrossTheRing) {
    // Ring of 4 after 6 marks (slots hold 4, 5, 2, 3; segments 3-4 and 4-5 are drawn): showing
    // the first n marks drops every segment that ends at mark n or later.
    struct Case {
        int visible;
        std::size_t vertices;
    };
    const Case cases[] = {{-1, 8}, {6, 8}, {5, 4}, {4, 0}, {0, 0}};
    for (const Case& c : cases) {
        Skidmarks* m = MakeMarks(4);
        Strip(*m, 6);
        m->SetVisibleMarks(c.visible);
        Frame();
        EXPECT_EQ(m->mesh->vertexCount(), c.vertices) << "first " << c.visible << " marks";
        if (c.vertices > 0) {
            EXPECT_EQ(m->mesh->vertices()[0].position, m->skidmarks[3].posl) << c.visible;
        }
    }
}

TEST_F(SkidmarksTest, ManagerRestartsTheStripOnANewGroundAndCleans) {
    EXPECT_EQ(SkidmarksManager::AddSkidMark({0, 0, 1}, kUp, 0.5f, 0.25f, -1, 0), -1); // no manager yet
    Node* root = scene->CreateNode("Skidmarks");
    auto* manager = root->AddComponent<SkidmarksManager>();
    manager->skidmarks = {MakeMarks(), MakeMarks()};
    manager->skidmarksIndexes = {-1, -1};

    EXPECT_EQ(SkidmarksManager::AddSkidMark({0, 0, 1}, kUp, 0.5f, 0.25f, -1, 0), 0);
    EXPECT_EQ(SkidmarksManager::AddSkidMark({0, 0, 2}, kUp, 0.5f, 0.25f, 0, 1), -1); // ground changed
    EXPECT_EQ(SkidmarksManager::AddSkidMark({0, 0, 3}, kUp, 0.5f, 0.25f, -1, 1), 0);
    EXPECT_EQ(manager->skidmarksIndexes[1], 0);
    EXPECT_EQ(manager->skidmarks[0]->numMarks, 1);

    SkidmarksManager::CleanSkidmarks(1);
    EXPECT_EQ(manager->skidmarks[1]->numMarks, 0);
    EXPECT_EQ(manager->skidmarks[0]->numMarks, 1);
    SkidmarksManager::CleanSkidmarks();
    EXPECT_EQ(manager->skidmarks[0]->numMarks, 0);
    EXPECT_TRUE(manager->skidmarks[0]->updated);
}

TEST_F(SkidmarksTest, ManagerInstantiatesTheShippedTemplatePerGroundKind) {
    NorvikEngine::Visuals::RegisterComponents();
    Node* root = scene->CreateNode("SkidmarksManager");
    root->SetActive(false);
    auto* manager = root->AddComponent<SkidmarksManager>();
    auto tpl = NorvikEngine::Host::Prefab::Load("skidmarks");
    manager->skidmarkTemplates = {tpl, tpl};
    root->SetActive(true);
    ASSERT_EQ(manager->skidmarks.size(), 2u);
    EXPECT_EQ(root->GetChild(1)->name(), "skidmarks_1");
    EXPECT_EQ(root->GetChild(1)->position(), Vector3::zero());
    EXPECT_EQ(manager->skidmarks[1]->maxMarks, 1024);
    EXPECT_EQ(manager->skidmarks[1]->meshFilter->sharedMesh, manager->skidmarks[1]->mesh);
    EXPECT_EQ(manager->skidmarksIndexes, (std::vector<int>{-1, -1}));
}

} // namespace
