#pragma once

#include <memory>
#include <optional>
#include <QIcon>
#include <QString>
#include <QStringList>
#include "sysconfig.h"

namespace Velnor::Util
{
	/** The file-type registry ExtensionsData reads: a tree of keys below a class root
	 * addressed by backslash-separated paths, the empty path being the class root itself.
	 */
	class UTIL_SYS_API IExtensionsRegistry
	{
	public:
		virtual ~IExtensionsRegistry ();

		/** The names of the key's sub-keys, or nothing if the key cannot be opened or
		 * listed.
		 */
		virtual std::optional<QStringList> GetSubkeyNames (const QString& path) const = 0;

		/** The named value of a key, or nothing if the key or the value is missing.
		 */
		virtual std::optional<QString> ReadNamedValue (const QString& path, const QString& name) const = 0;

		struct DefaultValue
		{
			QString Text_;

			/** The text holds environment references to expand (REG_EXPAND_SZ).
			 */
			bool Expandable_ = false;
		};

		/** The default value of a key, or nothing if the key or the value is missing.
		 */
		virtual std::optional<DefaultValue> ReadDefaultValue (const QString& path) const = 0;

		/** The text with its environment references expanded, or nothing on failure.
		 */
		virtual std::optional<QString> ExpandEnvironment (const QString& text) const = 0;

		/** The icon of the given index in the file; null if there is none.
		 */
		virtual QIcon ExtractIcon (const QString& file, uint index) const = 0;
	};

	using IExtensionsRegistry_ptr = std::shared_ptr<IExtensionsRegistry>;

	/** The registry of this platform: on Linux, Qt's MIME database (shared-mime-info) and
	 * the icon theme.
	 */
	UTIL_SYS_API IExtensionsRegistry_ptr MakePlatformExtensionsRegistry ();
}
