#pragma once

#include <functional>
#include <QHash>
#include <QVariant>
#include <QVariantMap>
#include "xpcconfig.h"

namespace Velnor::Util
{
	/** Converts values held in QVariant to maps of named fields.
	 *
	 * Values of Qt's built-in types are returned under the key "data"; user
	 * types need a registered converter.
	 */
	class UTIL_XPC_API Introspectable
	{
	public:
		using Converter_f = std::function<QVariantMap (const QVariant&)>;
	private:
		QHash<int, Converter_f> Converters_;

		Introspectable () = default;
	public:
		Introspectable (const Introspectable&) = delete;
		Introspectable& operator= (const Introspectable&) = delete;

		static Introspectable& Instance ();

		/** Stores the converter for T, replacing an earlier one.
		 */
		template<typename T>
		void Register (const std::function<QVariantMap (const T&)>& converter)
		{
			RegisterConverter (qMetaTypeId<T> (),
					[converter] (const QVariant& value) { return converter (value.value<T> ()); });
		}

		void RegisterConverter (int typeId, const Converter_f& converter);

		/** @throws std::runtime_error for an invalid value or an unregistered
		 * user type.
		 */
		QVariantMap operator() (const QVariant& value) const;
	};
}
