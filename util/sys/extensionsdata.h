#pragma once

#include <memory>
#include <QIcon>
#include <QString>
#include "sysconfig.h"
#include "extensionsregistry.h"

namespace Velnor::Util
{
	class ExtensionsDataImpl;

	/** File types: the MIME type and icon of an extension and the icon of a MIME type.
	 *
	 * The type mapping is read once, when the object is made; icons are looked up lazily
	 * and kept. Safe to use from several threads.
	 */
	class UTIL_SYS_API ExtensionsData
	{
		std::shared_ptr<ExtensionsDataImpl> Impl_;
	public:
		/** Reads the given registry (Instance() uses the platform's one).
		 */
		explicit ExtensionsData (const IExtensionsRegistry_ptr& registry);

		/** The one process-wide object over the platform's registry.
		 */
		static ExtensionsData& Instance ();

		/** The MIME type of an extension given without dot (case-sensitive), or a null
		 * string.
		 */
		QString GetMime (const QString& extension) const;

		/** The icon of an extension given without dot (looked up in lower case).
		 */
		QIcon GetExtIcon (const QString& extension) const;

		/** The icon of a MIME type, through one of its extensions.
		 */
		QIcon GetMimeIcon (const QString& mime) const;
	};

	/** Whether the file name ends in an image format that Qt can write.
	 */
	UTIL_SYS_API bool HasSupportedImageExtension (const QString& filename);
}
