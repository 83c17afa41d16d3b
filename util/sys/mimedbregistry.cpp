/*
 * Answers registry-style path lookups from Qt's MIME database and the icon theme. Finding an icon
 * takes a chain of calls: an extension key's default value gives the MIME type, that type's
 * DefaultIcon key gives a location, and ExtractIcon turns the location's first part into a theme
 * icon. Paths of an unknown shape give nothing, as a missing key would.
 */
#include "extensionsregistry.h"
#include "iconthemelock.h"
#include <QMimeDatabase>
#include <QMutexLocker>
#include <QRegularExpression>
#include <QSet>

namespace Velnor::Util
{
	namespace
	{
		/** Presents Qt's MIME database (shared-mime-info) as a file-type registry:
		 *
		 * - "Mime\Database\Content Type" lists every MIME type, each with its preferred
		 *   suffix as "Extension";
		 * - the class root lists ".<suffix>" for every known suffix, whose "Content Type"
		 *   and default value (the handler) are the suffix's MIME type;
		 * - "<mime>\DefaultIcon" is "<mime>,0", and the "file" of an icon location is the
		 *   MIME type whose theme icon (or generic icon) is taken.
		 */
		class MimeDbRegistry final : public IExtensionsRegistry
		{
			const QMimeDatabase Db_;
			const QString MimeDbKey_ = QStringLiteral ("Mime\\Database\\Content Type");
		public:
			std::optional<QStringList> GetSubkeyNames (const QString& path) const override
			{
				if (path.isEmpty ())
				{
					QStringList result;
					QSet<QString> seen;
					// Several MIME types can share a suffix; the set keeps each one listed once,
					// in the order first met.
					for (const auto& mime : Db_.allMimeTypes ())
						for (const auto& suffix : mime.suffixes ())
							if (!seen.contains (suffix))
							{
								seen << suffix;
								result << '.' + suffix;
							}
					return result;
				}

				if (path == MimeDbKey_)
				{
					QStringList result;
					for (const auto& mime : Db_.allMimeTypes ())
						result << mime.name ();
					return result;
				}

				return {};
			}

			std::optional<QString> ReadNamedValue (const QString& path, const QString& name) const override
			{
				if (name == QLatin1String ("Extension") && path.startsWith (MimeDbKey_ + '\\'))
				{
					// The extra 1 skips the backslash after the key, leaving a name such as
					// "image/png".
					const auto& mime = Db_.mimeTypeForName (path.mid (MimeDbKey_.size () + 1));
					if (!mime.isValid () || mime.preferredSuffix ().isEmpty ())
						return {};
					return '.' + mime.preferredSuffix ();
				}

				if (name == QLatin1String ("Content Type") && IsExtensionKey (path))
					return MimeOfExtension (path.mid (1));

				return {};
			}

			std::optional<DefaultValue> ReadDefaultValue (const QString& path) const override
			{
				if (IsExtensionKey (path))
				{
					if (const auto mime = MimeOfExtension (path.mid (1)))
						return DefaultValue { *mime };
					return {};
				}

				const QString iconSuffix { "\\DefaultIcon" };
				if (path.endsWith (iconSuffix))
				{
					// For ".png\DefaultIcon" this looks up ".png", which is no MIME name, so the
					// caller has to go on through the handler.
					const auto& mime = Db_.mimeTypeForName (path.chopped (iconSuffix.size ()));
					// The default type, application/octet-stream, is left without an icon
					// location.
					if (mime.isValid () && !mime.isDefault ())
						return DefaultValue { mime.name () + ",0" };
				}

				return {};
			}

			std::optional<QString> ExpandEnvironment (const QString& text) const override
			{
				static const QRegularExpression rx { "%([^%]+)%" };

				QString result;
				int last = 0;
				auto it = rx.globalMatch (text);
				while (it.hasNext ())
				{
					const auto& match = it.next ();
					// Copies the text between the previous reference and this one. With DIR set to
					// "base", "%DIR%/x" adds an empty piece, then "base", sets last to 5, and the
					// tail "/x" follows after the loop.
					result += text.mid (last, match.capturedStart () - last);
					const auto& name = match.captured (1);
					// An unset variable keeps its reference verbatim, percent signs included; one
					// set to an empty string expands to nothing.
					result += qEnvironmentVariableIsSet (name.toLocal8Bit ().constData ()) ?
							qEnvironmentVariable (name.toLocal8Bit ().constData ()) :
							match.captured ();
					last = match.capturedEnd ();
				}
				result += text.mid (last);
				return result;
			}

			QIcon ExtractIcon (const QString& file, uint) const override
			{
				const auto& mime = Db_.mimeTypeForName (file);

				// Covers both theme lookups below; the MIME lookup above needs no theme lock.
				QMutexLocker locker { &GetIconThemeMutex () };
				// A name that is no MIME type is tried as an icon name itself.
				if (!mime.isValid ())
					return QIcon::fromTheme (file);

				// The generic icon, such as "image-x-generic" for "image/png", is used when the
				// theme lacks the specific one.
				return QIcon::fromTheme (mime.iconName (), QIcon::fromTheme (mime.genericIconName ()));
			}
		private:
			static bool IsExtensionKey (const QString& path)
			{
				// Refuses a lone "." and deeper paths such as ".png\DefaultIcon".
				return path.size () > 1 && path.startsWith ('.') && !path.contains ('\\');
			}

			std::optional<QString> MimeOfExtension (const QString& extension) const
			{
				// The file name is made up: matching goes by name patterns alone. Of several
				// matching types the first is taken.
				const auto& mimes = Db_.mimeTypesForFileName ("file." + extension);
				if (mimes.isEmpty ())
					return {};
				return mimes.first ().name ();
			}
		};
	}

	IExtensionsRegistry_ptr MakePlatformExtensionsRegistry ()
	{
		return std::make_shared<MimeDbRegistry> ();
	}
}
