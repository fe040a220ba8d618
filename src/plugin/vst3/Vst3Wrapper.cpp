// The VST3 plug-in's entry point: a thin layer around the framework's VST3 wrapper, whose own
// GetPluginFactory is compiled under another name (see CMakeLists.txt) and called from here.
//
// The layer adds what the framework's wrapper leaves out: it describes every parameter with a step
// count but never as a list (ParameterInfo::kIsList), so hosts' generic controls show the named
// choices (filter types, oversampling factor, mode, offline quality) as sliders or toggles, where
// the LV2's show menus. The factory hands hosts the framework's edit controller behind a proxy
// that adds the flag to those parameters' descriptions. Only IEditController (with IPluginBase)
// goes through the proxy; every other interface a host asks the proxy for is the framework's own
// controller's, so connections, views, unit and MIDI mapping queries reach it unchanged.

#include "parameters/EqBandDisplay.h"
#include "parameters/ParameterLayout.h"

#include <pluginterfaces/base/ipluginbase.h>
#include <pluginterfaces/vst/ivsteditcontroller.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>
#include <vector>

extern "C" Steinberg::IPluginFactory* PLUGIN_API moxduovex_framework_GetPluginFactory();

namespace
{
using namespace Steinberg;

bool sameIid (const TUID a, const TUID b) { return FUnknownPrivate::iidEqual (a, b); }

// The numbers of the parameters hosts should offer as lists. The framework numbers a parameter by
// its identifier's hash with the top bit cleared (hosts that read the number as signed need it
// positive).
const std::vector<Vst::ParamID>& listParameterIds()
{
    static const auto ids = []
    {
        std::vector<Vst::ParamID> result;
        for (const auto& definition : ParameterLayout::makeDefinitions (EqBands::makeDefaultBands()))
            if (ParameterText::isListOfNames (definition.textFamily))
                result.push_back ((Vst::ParamID)definition.id.hashCode() & 0x7fffffffu);
        std::sort (result.begin(), result.end());
        return result;
    }();
    return ids;
}

bool isListParameter (Vst::ParamID id)
{
    const auto& ids = listParameterIds();
    return std::binary_search (ids.begin(), ids.end(), id);
}

// Reference counting as every interface here does it: the object goes with its last reference.
template <typename Object>
class RefCounted
{
public:
    uint32 addReference() noexcept { return ++count; }

    uint32 releaseReference() noexcept
    {
        const auto remaining = --count;
        if (remaining == 0)
            delete static_cast<Object*> (this);
        return remaining;
    }

protected:
    RefCounted() = default;
    ~RefCounted() = default;

private:
    std::atomic<uint32> count{ 1 };
};

//==============================================================================
// The framework's edit controller, with the list flag on the parameters that name their values.
class ControllerWithLists final : public Vst::IEditController, public RefCounted<ControllerWithLists>
{
public:
    // Takes over one reference to the framework's controller.
    explicit ControllerWithLists (Vst::IEditController* framework) noexcept : inner (framework) {}
    ~ControllerWithLists() { inner->release(); }

    ControllerWithLists (const ControllerWithLists&) = delete;
    ControllerWithLists& operator= (const ControllerWithLists&) = delete;

    tresult PLUGIN_API queryInterface (const TUID queried, void** obj) override
    {
        if (sameIid (queried, FUnknown_iid) || sameIid (queried, IPluginBase_iid) ||
            sameIid (queried, Vst::IEditController_iid))
        {
            addRef();
            *obj = static_cast<Vst::IEditController*> (this);
            return kResultOk;
        }
        return inner->queryInterface (queried, obj);
    }

    uint32 PLUGIN_API addRef() override { return addReference(); }
    uint32 PLUGIN_API release() override { return releaseReference(); }

    tresult PLUGIN_API initialize (FUnknown* context) override { return inner->initialize (context); }
    tresult PLUGIN_API terminate() override { return inner->terminate(); }

    tresult PLUGIN_API getParameterInfo (int32 paramIndex, Vst::ParameterInfo& info) override
    {
        const auto result = inner->getParameterInfo (paramIndex, info);
        if (result == kResultOk && info.stepCount > 0 && isListParameter (info.id))
            info.flags |= Vst::ParameterInfo::kIsList;
        return result;
    }

    tresult PLUGIN_API setComponentState (IBStream* state) override { return inner->setComponentState (state); }
    tresult PLUGIN_API setState (IBStream* state) override { return inner->setState (state); }
    tresult PLUGIN_API getState (IBStream* state) override { return inner->getState (state); }
    int32 PLUGIN_API getParameterCount() override { return inner->getParameterCount(); }

    tresult PLUGIN_API getParamStringByValue (Vst::ParamID id, Vst::ParamValue valueNormalized,
                                              Vst::String128 string) override
    {
        return inner->getParamStringByValue (id, valueNormalized, string);
    }

    tresult PLUGIN_API getParamValueByString (Vst::ParamID id, Vst::TChar* string,
                                              Vst::ParamValue& valueNormalized) override
    {
        return inner->getParamValueByString (id, string, valueNormalized);
    }

    Vst::ParamValue PLUGIN_API normalizedParamToPlain (Vst::ParamID id, Vst::ParamValue valueNormalized) override
    {
        return inner->normalizedParamToPlain (id, valueNormalized);
    }

    Vst::ParamValue PLUGIN_API plainParamToNormalized (Vst::ParamID id, Vst::ParamValue plainValue) override
    {
        return inner->plainParamToNormalized (id, plainValue);
    }

    Vst::ParamValue PLUGIN_API getParamNormalized (Vst::ParamID id) override { return inner->getParamNormalized (id); }

    tresult PLUGIN_API setParamNormalized (Vst::ParamID id, Vst::ParamValue value) override
    {
        return inner->setParamNormalized (id, value);
    }

    tresult PLUGIN_API setComponentHandler (Vst::IComponentHandler* handler) override
    {
        return inner->setComponentHandler (handler);
    }

    IPlugView* PLUGIN_API createView (FIDString name) override { return inner->createView (name); }

private:
    Vst::IEditController* const inner;
};

//==============================================================================
// The framework's factory, handing out its edit controllers behind the proxy above.
class Factory final : public IPluginFactory3, public RefCounted<Factory>
{
public:
    // Takes over one reference to the framework's factory.
    explicit Factory (IPluginFactory* framework) noexcept : inner (framework)
    {
        inner->queryInterface (IPluginFactory2_iid, reinterpret_cast<void**> (&inner2));
        inner->queryInterface (IPluginFactory3_iid, reinterpret_cast<void**> (&inner3));
    }

    ~Factory()
    {
        for (auto* unknown :
             { static_cast<FUnknown*> (inner3), static_cast<FUnknown*> (inner2), static_cast<FUnknown*> (inner) })
            if (unknown != nullptr)
                unknown->release();
    }

    Factory (const Factory&) = delete;
    Factory& operator= (const Factory&) = delete;

    tresult PLUGIN_API queryInterface (const TUID queried, void** obj) override
    {
        if (sameIid (queried, FUnknown_iid) || sameIid (queried, IPluginFactory_iid) ||
            (sameIid (queried, IPluginFactory2_iid) && inner2 != nullptr) ||
            (sameIid (queried, IPluginFactory3_iid) && inner3 != nullptr))
        {
            addRef();
            *obj = static_cast<IPluginFactory3*> (this);
            return kResultOk;
        }
        *obj = nullptr;
        return kNoInterface;
    }

    uint32 PLUGIN_API addRef() override { return addReference(); }
    uint32 PLUGIN_API release() override;

    tresult PLUGIN_API getFactoryInfo (PFactoryInfo* info) override { return inner->getFactoryInfo (info); }
    int32 PLUGIN_API countClasses() override { return inner->countClasses(); }
    tresult PLUGIN_API getClassInfo (int32 index, PClassInfo* info) override
    {
        return inner->getClassInfo (index, info);
    }

    tresult PLUGIN_API getClassInfo2 (int32 index, PClassInfo2* info) override
    {
        return inner2 != nullptr ? inner2->getClassInfo2 (index, info) : kNotImplemented;
    }

    tresult PLUGIN_API getClassInfoUnicode (int32 index, PClassInfoW* info) override
    {
        return inner3 != nullptr ? inner3->getClassInfoUnicode (index, info) : kNotImplemented;
    }

    tresult PLUGIN_API setHostContext (FUnknown* context) override
    {
        return inner3 != nullptr ? inner3->setHostContext (context) : kNotImplemented;
    }

    tresult PLUGIN_API createInstance (FIDString cid, FIDString queried, void** obj) override
    {
        void* created = nullptr;
        const auto result = inner->createInstance (cid, queried, &created);
        *obj = created;
        if (result != kResultOk || created == nullptr || !isControllerClass (cid))
            return result;

        // Whatever the host asked for, the object is an FUnknown (every interface starts as one).
        auto* unknown = static_cast<FUnknown*> (created);
        Vst::IEditController* controller = nullptr;
        if (unknown->queryInterface (Vst::IEditController_iid, reinterpret_cast<void**> (&controller)) != kResultOk ||
            controller == nullptr)
            return result;
        unknown->release();

        auto* proxy = new ControllerWithLists (controller);
        const auto answer = proxy->queryInterface (queried, obj);
        proxy->release();
        return answer;
    }

private:
    bool isControllerClass (FIDString cid)
    {
        for (int32 index = 0; index < inner->countClasses(); ++index)
        {
            PClassInfo info{};
            if (inner->getClassInfo (index, &info) == kResultOk &&
                std::strcmp (info.category, kVstComponentControllerClass) == 0 && sameIid (info.cid, cid))
                return true;
        }
        return false;
    }

    IPluginFactory* const inner;
    IPluginFactory2* inner2 = nullptr;
    IPluginFactory3* inner3 = nullptr;
};

// Hosts ask for the factory more than once and release each reference they got; as the framework
// does, every call hands out the same factory with one more reference.
std::mutex factoryLock;
Factory* factory = nullptr;

uint32 PLUGIN_API Factory::release()
{
    const std::lock_guard<std::mutex> lock (factoryLock);
    const auto remaining = releaseReference();
    if (remaining == 0)
        factory = nullptr;
    return remaining;
}
} // namespace

extern "C" SMTG_EXPORT_SYMBOL Steinberg::IPluginFactory* PLUGIN_API GetPluginFactory()
{
    const std::lock_guard<std::mutex> lock (factoryLock);
    if (factory != nullptr)
    {
        factory->addRef();
        return factory;
    }

    auto* framework = moxduovex_framework_GetPluginFactory();
    if (framework == nullptr)
        return nullptr;

    factory = new Factory (framework);
    return factory;
}
