/*
 * Pins values that separately built libraries must agree on: the interface identifiers, the sizes
 * of record fields and the defaults of a new reading. The first test compares each GUID's text
 * form with a literal, the second measures and default-constructs the records. Neither needs a
 * device or a window.
 */
#include <string>

#include <gtest/gtest.h>

#include "effect/Effect.h"
#include "itempaint/IItemPaint.h"
#include "render/IRenderEngine.h"

namespace {

// The identities other libraries ask for by value: one slipped digit and a
// QueryInterface across libraries silently fails.
TEST(InterfaceIds, MatchTheirRegistryForms) {
    // An interface is checked only if it has a row here, so a new one needs its own.
    const std::pair<const GUID*, const char*> ids[] = {
        {&IID_IRenderEngine, "83EC9CA6-7A8C-40D4-9B11-62407E554815"},
        {&IID_IRenderInnerCall, "F8383AEA-B622-4114-89AB-DCD6C04472DD"},
        {&IID_IScrnBufProvider, "93203700-790F-403C-A390-C74F8761225B"},
        {&IID_IPreviewWnd, "D99F63EE-5E58-4737-B407-705AB6CED8E3"},
        {&IID_ISpecialRegionChange, "BFA7CE80-0991-4CA7-B6FB-AAF84D317CF3"},
        {&IID_IProgramsRender, "ADDE08B2-6E97-4EAC-ADF1-7199E64AD4FF"},
        {&IID_IRender, "1C9A7A84-1918-4099-9B40-90A6AAFC668E"},
        {&IID_IItemPaint, "F7BE9102-A651-4192-B010-1E9D83C6D9AB"},
        {&IID_IAudioItemPaint, "BCAE1BAE-4B69-45BB-A5D9-FDB4D521E553"},
        {&IID_IRenderTextureProvider, "3DF4334F-7A22-4CED-90EE-AADE0010F70F"},
        {&IID_IInstantNotify, "DC412E77-408A-4151-AB99-D98D32952E8F"},
        {&IID_ISeeking, "8ADF2500-33D9-4052-B9E3-7BC671E9A389"},
        {&IID_IEffData, "F0F5005B-4B5D-47B6-90C8-CD5CE932E390"},
        {&IID_INormalEff, "14639882-ACF4-4896-967A-12390BD163F4"},
        {&IID_IStayEff, "A1CCE1D0-EE21-44DF-85F7-08E90A36CE50"},
        {&IID_ITranEff, "75160FAB-97D0-47A8-9275-630DF76EB237"},
        {&IID_IEffRender, "7CBE09FE-77DF-4427-984F-D08F636D0CFC"},
        {&IID_INormalEffRender, "7A00B8AF-D9C3-42D4-AA44-AD5E8DB41FCA"},
        {&IID_ITranEffRender, "4005CE87-0A4D-4536-AFA5-D483490ADCC3"},
    };
    // The comparison is on text, so the literals must keep GuidToString's form: upper case, with
    // hyphens and without braces.
    for (const auto& [id, text] : ids) EXPECT_EQ(lt::GuidToString(*id), text);
}

// Changing a length here moves every field behind it for code built against the old layout.
TEST(InterfaceIds, RecordsKeepTheirFieldSizes) {
    SProgramRenderInfo info;
    // Lengths count char16_t units, not bytes: 512 units take 1024 bytes.
    EXPECT_EQ(sizeof(info.backPicture) / sizeof(char16_t), 512u);
    EXPECT_EQ(sizeof(info.reservedText) / sizeof(char16_t), 32u);
    SEnviInfo reading;
    // Both defaults lie outside real readings in Celsius and percent. Both floats are exact, so
    // plain equality works.
    EXPECT_EQ(reading.temperature, -275.0f);
    EXPECT_EQ(reading.humidity, -1.0f);
    EXPECT_EQ(sizeof(SVAInfo), 24u);
}

}  // namespace
