/*
 * Turns a QVariant into a map of named fields through a process-wide table of converters keyed by
 * metatype ID, which callers fill through RegisterConverter before they convert values of user
 * types.
 */
#include "introspectable.h"
#include <stdexcept>
#include <string>
#include <QtDebug>
#include <util/util/signature.h>

namespace Velnor::Util
{
	Introspectable& Introspectable::Instance ()
	{
		static Introspectable instance;
		return instance;
	}

	void Introspectable::RegisterConverter (int typeId, const Converter_f& converter)
	{
		Converters_ [typeId] = converter;
	}

	QVariantMap Introspectable::operator() (const QVariant& value) const
	{
		if (!value.isValid ())
			throw std::runtime_error { "Invalid variant." };

		const auto type = value.userType ();
		// Custom type IDs start at QMetaType::User, so a QString skips the table.
		if (type < QMetaType::User)
			return { { QStringLiteral ("data"), value } };

		const auto pos = Converters_.find (type);
		if (pos != Converters_.end ())
			return (*pos) (value);

		qWarning () << VELNOR_FUNC_INFO
				<< "unregistered type"
				<< type
				<< value;
		throw std::runtime_error { "Unregistered type: " + std::to_string (type) };
	}
}
