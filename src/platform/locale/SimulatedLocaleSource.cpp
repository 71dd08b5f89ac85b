#include "platform/locale/SimulatedLocaleSource.h"

namespace Platform {

SimulatedLocaleSource::SimulatedLocaleSource() : SimulatedLocaleSource(Answers())
{
}

SimulatedLocaleSource::SimulatedLocaleSource(const Answers& answers) : m_answers(answers)
{
    InstallLocaleSource(this);
}

SimulatedLocaleSource::~SimulatedLocaleSource()
{
    InstallLocaleSource(nullptr);
}

SimulatedLocaleSource::Answers& SimulatedLocaleSource::Set()
{
    return m_answers;
}

QString SimulatedLocaleSource::LanguageTag() const
{
    return m_answers.languageTag;
}

QString SimulatedLocaleSource::LanguageName() const
{
    return m_answers.languageName;
}

QString SimulatedLocaleSource::DecimalSeparator() const
{
    return m_answers.decimalSeparator;
}

QString SimulatedLocaleSource::ThousandsSeparator() const
{
    return m_answers.thousandsSeparator;
}

QString SimulatedLocaleSource::ListSeparator() const
{
    return m_answers.listSeparator;
}

QString SimulatedLocaleSource::NativeDigits() const
{
    return m_answers.nativeDigits;
}

}  // namespace Platform
