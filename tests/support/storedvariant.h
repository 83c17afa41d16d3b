#pragma once

#include <QByteArray>
#include <QDataStream>
#include <QVariant>
#include <util/util/settingsformat.h>

namespace Velnor::TestSupport
{
	/** The INI text of a store whose one key holds a value of the type of `example` made
	 * of `payload`: the bytes the type's stream reader gets, damaged as a test likes.
	 * The type must have stream operators registered.
	 *
	 * The program's settings writer stores such a value as "@Variant(...)" and a byte
	 * array as "@ByteArray(...)", both escaped alike; so the text is that of a byte array
	 * holding the variant's own header and the payload, marked as a variant.
	 */
	inline QByteArray MakeStoredVariantText (const QString& key, const QVariant& example, const QByteArray& payload)
	{
		const auto write = [] (const auto& writer)
		{
			QByteArray bytes;
			QDataStream out { &bytes, QIODevice::WriteOnly };
			out.setVersion (QDataStream::Qt_4_0);
			writer (out);
			return bytes;
		};
		const auto& whole = write ([&] (QDataStream& out) { out << example; });
		const auto& value = write ([&] (QDataStream& out) { QMetaType::save (out, example.userType (), example.constData ()); });
		if (!whole.endsWith (value))
			return {};

		const auto& header = whole.left (whole.size () - value.size ());
		auto text = Util::WriteIniText ({ { key, header + payload } });
		const auto pos = text.indexOf ("@ByteArray(");
		if (pos < 0)
			return {};
		return text.replace (pos, 11, "@Variant(");
	}
}
