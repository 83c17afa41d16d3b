/*
 * Maps file extensions to MIME types and back, and finds icons for both, from a registry of file
 * types. The two maps are filled while the details object is constructed and only read afterwards,
 * so lookups in them take no lock. Icons are resolved on demand: a MIME type is first turned into
 * one of its extensions, then both kinds of request go through the same extension lookup and share
 * its cache, which has a mutex.
 */
#include "extensionsdata.h"
#include <QFileInfo>
#include <QHash>
#include <QImageWriter>
#include <QMultiHash>
#include <QMutex>
#include <QMutexLocker>
#include <QtDebug>
#include <util/util/signature.h>

namespace Velnor::Util
{
	namespace
	{
		const QString MimeDatabaseKey = QStringLiteral ("Mime\\Database\\Content Type");

		// The default value of a key, with environment references expanded if it has any.
		std::optional<QString> ReadDefaultValue (const IExtensionsRegistry& registry, const QString& path)
		{
			const auto value = registry.ReadDefaultValue (path);
			if (!value)
				return {};

			if (!value->Expandable_)
				return value->Text_;

			// A failed expansion gives nothing, which callers treat just like a missing value.
			return registry.ExpandEnvironment (value->Text_);
		}
	}

	class ExtensionsDataImpl
	{
	public:
		struct Details
		{
			QHash<QString, QString> ExtToMime_;
			QMultiHash<QString, QString> MimeToExts_;

			QHash<QString, QIcon> IconCache_;
			// Guards IconCache_ alone; it is not held during registry calls.
			QMutex IconCacheLock_;

			// May be null: the maps then stay empty and every icon is null.
			const IExtensionsRegistry_ptr Registry_;

			explicit Details (const IExtensionsRegistry_ptr&);

			QIcon GetExtensionIcon (const QString& extension);
		private:
			void ReadMimeDatabase ();
			void ReadExtensionKeys ();
		};

		const std::shared_ptr<Details> Details_;

		explicit ExtensionsDataImpl (const IExtensionsRegistry_ptr& registry)
		: Details_ { std::make_shared<Details> (registry) }
		{
		}
	};

	ExtensionsDataImpl::Details::Details (const IExtensionsRegistry_ptr& registry)
	: Registry_ { registry }
	{
		if (Registry_)
		{
			// The order matters: the MIME database goes first, and the extension keys only fill in
			// what it left out.
			ReadMimeDatabase ();
			ReadExtensionKeys ();
		}

		// Inverts the finished map, so it has to follow both reads. Several extensions may share a
		// MIME type, hence the multi-hash.
		for (auto i = ExtToMime_.cbegin (); i != ExtToMime_.cend (); ++i)
			MimeToExts_.insert (i.value (), i.key ());
	}

	void ExtensionsDataImpl::Details::ReadMimeDatabase ()
	{
		const auto mimes = Registry_->GetSubkeyNames (MimeDatabaseKey);
		if (!mimes)
		{
			qDebug () << VELNOR_FUNC_INFO
					<< "cannot list the sub-keys of"
					<< MimeDatabaseKey;
			return;
		}

		for (const auto& mime : *mimes)
		{
			const auto ext = Registry_->ReadNamedValue (MimeDatabaseKey + '\\' + mime, "Extension");
			if (!ext || ext->isEmpty ())
				continue;

			auto extension = *ext;
			if (extension.startsWith ('.'))
				extension.remove (0, 1);
			// Keys are kept without the dot, so ".png" is stored as "png". If two MIME types name
			// the same extension, the one listed later wins.
			ExtToMime_ [extension] = mime;
		}
	}

	void ExtensionsDataImpl::Details::ReadExtensionKeys ()
	{
		const auto keys = Registry_->GetSubkeyNames ({});
		if (!keys)
		{
			qDebug () << VELNOR_FUNC_INFO
					<< "cannot list the sub-keys of the class root";
			return;
		}

		for (const auto& key : *keys)
		{
			// The class root also holds keys that are not extensions, such as the handlers.
			if (!key.startsWith ('.'))
				continue;

			const auto& extension = key.mid (1);
			if (ExtToMime_.contains (extension))
				continue;

			const auto mime = Registry_->ReadNamedValue (key, "Content Type");
			if (mime && !mime->isEmpty ())
				ExtToMime_ [extension] = *mime;
		}
	}

	// Looks in the cache, then resolves an icon location of the form "file,index" and extracts it.
	// The lock is released in between, so two threads may resolve the same extension at once; the
	// later one just overwrites the entry.
	QIcon ExtensionsDataImpl::Details::GetExtensionIcon (const QString& extension)
	{
		{
			QMutexLocker locker { &IconCacheLock_ };
			const auto pos = IconCache_.constFind (extension);
			if (pos != IconCache_.cend ())
				return *pos;
		}

		if (!Registry_)
			return {};

		auto location = ReadDefaultValue (*Registry_, '.' + extension + "\\DefaultIcon");
		// Only a missing value leads on to the handler: ".png" may name "image/png", whose own
		// DefaultIcon key is then read. A value that is present but empty ends the search.
		if (!location)
			if (const auto handler = ReadDefaultValue (*Registry_, '.' + extension))
				location = ReadDefaultValue (*Registry_, *handler + "\\DefaultIcon");

		if (!location || location->isEmpty ())
			return {};

		const auto& parts = location->split (',', Qt::KeepEmptyParts);
		if (parts.size () != 2)
			return {};

		auto file = parts.at (0);
		// A quoted path such as "dir/a.dll",3 becomes dir/a.dll with index 3.
		file.remove ('"');

		bool ok = false;
		auto index = parts.at (1).toUInt (&ok);
		// toUInt refuses negative numbers and other text, so "-5" selects index 0.
		if (!ok)
			index = 0;

		const auto& icon = Registry_->ExtractIcon (file, index);
		// Null icons are not cached, so an extension without an icon is looked up again on each
		// request.
		if (!icon.isNull ())
		{
			QMutexLocker locker { &IconCacheLock_ };
			IconCache_ [extension] = icon;
		}
		return icon;
	}

	ExtensionsData::ExtensionsData (const IExtensionsRegistry_ptr& registry)
	: Impl_ { std::make_shared<ExtensionsDataImpl> (registry) }
	{
	}

	ExtensionsData& ExtensionsData::Instance ()
	{
		static ExtensionsData data { MakePlatformExtensionsRegistry () };
		return data;
	}

	QString ExtensionsData::GetMime (const QString& extension) const
	{
		// Impl_ is null once the object has been moved from.
		if (!Impl_)
			return {};
		return Impl_->Details_->ExtToMime_.value (extension);
	}

	QIcon ExtensionsData::GetExtIcon (const QString& extension) const
	{
		if (!Impl_)
			return {};
		// Lower case lets "PNG" and "png" share one lookup and one cache entry.
		return Impl_->Details_->GetExtensionIcon (extension.toLower ());
	}

	QIcon ExtensionsData::GetMimeIcon (const QString& mime) const
	{
		if (!Impl_)
			return {};

		const auto& details = *Impl_->Details_;
		const auto& extension = details.MimeToExts_.value (mime);
		if (extension.isEmpty ())
			return {};

		return Impl_->Details_->GetExtensionIcon (extension);
	}

	bool HasSupportedImageExtension (const QString& filename)
	{
		// Only the part after the last dot counts: "a.tar.PNG" is checked as "PNG", while a name
		// without a dot, or ending in one, is refused.
		const int dot = filename.lastIndexOf ('.');
		if (dot < 0)
			return false;

		const auto& extension = filename.mid (dot + 1);
		for (const auto& format : QImageWriter::supportedImageFormats ())
			if (!extension.compare (QString::fromLatin1 (format), Qt::CaseInsensitive))
				return true;
		return false;
	}
}
