/*
 * Gives every key operation a default answer and passes all state handling to the KeyBinding
 * member. Most operations first run the binding's check, which raises on an unbound key, and then
 * return an empty result, do nothing or raise InvalidValueException. Key classes override what
 * their level supports and reach the binding through the protected helpers. Closing a key resets
 * the binding, after which the checked operations fail until the key is initialised again.
 */
#include "quellon/registry/RegistryKeyBase.hpp"

#include "quellon/runtime/InvalidValueException.hpp"
#include "quellon/runtime/OGuard.hpp"
#include "quellon/runtime/StandardClass.hpp"

#include <utility>

RegistryKeyBase::RegistryKeyBase(std::shared_ptr<vos::OMutex> mutex, int nameCount)
    : binding_(std::move(mutex), nameCount) {}

RegistryKeyBase::RegistryKeyBase(std::shared_ptr<vos::OMutex> mutex, int nameCount,
                                 const KeyBinding::Target& target)
    : binding_(std::move(mutex), nameCount, target) {}

RegistryKeyBase::~RegistryKeyBase() = default;

XRegistryKeyRef RegistryKeyBase::createKey(const rtl::OUString&) {
    // The check precedes the empty answer so that a closed key raises instead of looking like a
    // key that found nothing.
    impl_checkValid();
    return XRegistryKeyRef();
}

void RegistryKeyBase::deleteKey(const rtl::OUString&) {
    impl_checkValid();
}

XRegistryKeyRef RegistryKeyBase::openKey(const rtl::OUString&) {
    impl_checkValid();
    return XRegistryKeyRef();
}

Sequence<XRegistryKeyRef> RegistryKeyBase::openKeys() {
    impl_checkValid();
    return Sequence<XRegistryKeyRef>();
}

void RegistryKeyBase::closeKey() {
    // No validity check here: reset also accepts an unbound key, so closing twice raises nothing.
    impl_resetObject();
}

bool RegistryKeyBase::createLink(const rtl::OUString&, const rtl::OUString&) {
    return false;
}

void RegistryKeyBase::deleteLink(const rtl::OUString&) {}

bool RegistryKeyBase::isReadOnly() {
    // The view's counted reference keeps the registry alive between the guard's hold of the mutex
    // and the second hold in impl_isReadOnly.
    return impl_isReadOnly(impl_guard());
}

bool RegistryKeyBase::isValid() {
    // Only reports the state; unlike the guard, it neither resets the key nor raises.
    return impl_isObjectValid();
}

Sequence<rtl::OUString> RegistryKeyBase::getKeyNames() {
    impl_checkValid();
    return Sequence<rtl::OUString>();
}

RegistryKeyType RegistryKeyBase::getKeyType(const rtl::OUString&) {
    impl_checkValid();
    return RegistryKeyType::KEY;
}

rtl::OUString RegistryKeyBase::getResolvedName(const rtl::OUString&) {
    impl_checkValid();
    return rtl::OUString();
}

RegistryValueType RegistryKeyBase::getValueType() {
    impl_checkValid();
    return RegistryValueType::NOT_DEFINED;
}

namespace {

/// The answer of a typed getter on a key that holds no value of that type.
[[noreturn]] void raiseNoValue() {
    throw InvalidValueException();
}

} // namespace

std::int32_t RegistryKeyBase::getLongValue() {
    // The order decides which exception a caller sees: a closed key raises
    // InvalidRegistryException, and only a valid one reaches InvalidValueException. The other
    // typed getters keep the same order.
    impl_checkValid();
    // Being noreturn, this call lets the getter end without a return statement.
    raiseNoValue();
}

Sequence<std::int32_t> RegistryKeyBase::getLongListValue() {
    impl_checkValid();
    raiseNoValue();
}

rtl::OUString RegistryKeyBase::getAsciiValue() {
    impl_checkValid();
    raiseNoValue();
}

Sequence<rtl::OUString> RegistryKeyBase::getAsciiListValue() {
    impl_checkValid();
    raiseNoValue();
}

rtl::OUString RegistryKeyBase::getStringValue() {
    impl_checkValid();
    raiseNoValue();
}

Sequence<rtl::OUString> RegistryKeyBase::getStringListValue() {
    impl_checkValid();
    raiseNoValue();
}

Sequence<std::int8_t> RegistryKeyBase::getBinaryValue() {
    impl_checkValid();
    raiseNoValue();
}

rtl::OUString RegistryKeyBase::getLinkTarget(const rtl::OUString&) {
    impl_checkValid();
    return rtl::OUString();
}

void RegistryKeyBase::setLongValue(std::int32_t) {
    // The value is dropped silently; a caller learns of a failure only when the key is not valid.
    // The other setters here behave alike.
    impl_checkValid();
}

void RegistryKeyBase::setLongListValue(const Sequence<std::int32_t>&) {
    impl_checkValid();
}

void RegistryKeyBase::setAsciiValue(const rtl::OUString&) {
    impl_checkValid();
}

void RegistryKeyBase::setAsciiListValue(const Sequence<rtl::OUString>&) {
    impl_checkValid();
}

void RegistryKeyBase::setStringValue(const rtl::OUString&) {
    impl_checkValid();
}

void RegistryKeyBase::setStringListValue(const Sequence<rtl::OUString>&) {
    impl_checkValid();
}

void RegistryKeyBase::setBinaryValue(const Sequence<std::int8_t>&) {
    impl_checkValid();
}

void RegistryKeyBase::impl_initializeKey(const XSimpleRegistryRef& registry, ProfileCache* cache,
                                         const String& section, const String& entry) {
    // Binding resets first, so a rebind with unusable arguments loses the earlier binding as well;
    // callers can tell from impl_isObjectValid.
    binding_.bind(registry, cache, section, entry);
}

void RegistryKeyBase::impl_resetObject() {
    binding_.reset();
}

bool RegistryKeyBase::impl_isObjectValid() const {
    return binding_.isValid();
}

XIdlClassRef RegistryKeyBase::impl_describeKey(const char* className) {
    // Each call builds a new description, so a caller that wants one shared object per class has
    // to keep it.
    return usr::createStandardClass(rtl::OUString::createFromAscii(className),
                                    usr::OWeakObject::getStaticIdlClass(),
                                    {XServiceInfo_getReflection(), XRegistryKey_getReflection()});
}

bool RegistryKeyBase::impl_isReadOnly(const KeyBinding::View& view) const {
    // RootKey::createKey calls this while already holding the mutex, so the code relies on a mutex
    // that its own thread can take again.
    vos::OGuard guard(binding_.mutex());
    // The registry is used without a null test: view must come from the guard, which gives only
    // views of a bound key.
    return view.registry->isReadOnly();
}
