/*
 * Finds desktop files and icons below a root that is put before the searched directories.
 * FindAndParse does a whole scan: kinds become directories, Collect walks them, files become
 * items, and valid items are filed under their categories. A file that cannot be opened or has no
 * name is logged and skipped, so it does not stop the scan. GetIconDevice is a separate path that
 * asks the icon theme first and then looks for image files.
 */
#include "paths.h"
#include <util/util/signature.h>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <interfaces/core/iiconthememanager.h>
#include "item.h"
#include "scan.h"

namespace Velnor::Util::XDG
{
	namespace
	{
		QSet<QString> ToPaths (Type type)
		{
			switch (type)
			{
			case Type::Other:
				return {};
			case Type::Application:
			case Type::URL:
			case Type::Directory:
				return { "/usr/share/applications", "/usr/local/share/applications" };
			}

			qWarning () << VELNOR_FUNC_INFO
					<< "unknown type"
					<< static_cast<int> (type);
			return {};
		}

		// The canonical paths of the directories being listed guard against link cycles.
		void Collect (const QString& path, QStringList& result, QStringList& chain)
		{
			// The canonical path is empty for a path that does not exist, so a missing directory
			// just adds no files.
			const auto& canonical = QFileInfo { path }.canonicalFilePath ();
			if (canonical.isEmpty () || chain.contains (canonical))
				return;
			chain << canonical;

			const QDir dir { path };
			// AllDirs lists directories whatever their names, so the pattern limits files only and
			// the walk still reaches subdirectories.
			const auto& entries = dir.entryInfoList ({ "*.desktop" },
					QDir::Files | QDir::AllDirs | QDir::NoDotAndDotDot,
					QDir::Unsorted);
			for (const auto& entry : entries)
				if (entry.isDir ())
					Collect (entry.absoluteFilePath (), result, chain);
				else
					result << entry.absoluteFilePath ();

			// Keeps only the directories on the way down in chain: a link to an ancestor stops the
			// descent, while a directory reached by two separate links is listed twice.
			chain.removeLast ();
		}
	}

	QSet<QString> ToPaths (const QList<Type>& types, const QString& root)
	{
		// The kinds share directories, and the set keeps each one once; otherwise Application and
		// URL together would read every file twice.
		QSet<QString> result;
		for (const auto type : types)
			for (const auto& path : ToPaths (type))
				result << root + path;
		return result;
	}

	QPixmap GetAppPixmap (const QString& name, const QString& root)
	{
		static const QStringList exts { ".png", ".svg", ".xpm", ".jpg", "" };
		static const QStringList pixmapDirs { "/usr/share/pixmaps/", "/usr/local/share/pixmaps/" };
		static const QStringList iconDirs { "/usr/local/share/icons/hicolor/", "/usr/share/icons/hicolor/" };
		static const QList<int> sizes { 192, 128, 96, 72, 64, 48, 36, 32 };

		// The extension is the outer loop, so a .png of any size wins over an .svg. The empty one
		// comes last and serves names with their own extension, such as foo.xpm.
		for (const auto& ext : exts)
		{
			QStringList candidates;
			for (const auto& dir : pixmapDirs)
				candidates << root + dir + name + ext;
			for (const auto& dir : iconDirs)
				for (const auto size : sizes)
					candidates << QString { "%1%2%3x%4/apps/%5%6" }
							.arg (root, dir)
							.arg (size)
							.arg (size)
							.arg (name, ext);

			for (const auto& candidate : candidates)
				if (QFileInfo::exists (candidate))
					return QPixmap { candidate };
		}
		return {};
	}

	QIcon GetAppIcon (const QString& name, const QString& root)
	{
		const auto& px = GetAppPixmap (name, root);
		return px.isNull () ? QIcon {} : QIcon { px };
	}

	QStringList CollectDesktopFiles (const QString& dir)
	{
		QStringList result;
		QStringList chain;
		Collect (dir, result, chain);
		return result;
	}

	Cat2Items_t FindAndParse (const QList<Type>& types, const QString& root)
	{
		QStringList paths;
		for (const auto& dir : ToPaths (types, root))
			paths += CollectDesktopFiles (dir);

		Cat2Items_t result;
		for (const auto& path : paths)
		{
			Item_ptr item;
			try
			{
				item = Item::FromDesktopFile (path);
			}
			catch (const std::exception& e)
			{
				qWarning () << VELNOR_FUNC_INFO
						<< "error parsing"
						<< path
						<< e.what ();
				continue;
			}

			if (!item->IsValid ())
			{
				qWarning () << VELNOR_FUNC_INFO
						<< "invalid item"
						<< path;
				continue;
			}

			// The same shared item goes under each category kept here; one with no categories, or
			// with "X-" ones only, is absent from the result.
			for (const auto& cat : item->GetCategories ())
				if (!cat.startsWith ("X-"))
					result [cat] << item;
		}
		return result;
	}

	QIcon GetIconDevice (ICoreProxy_ptr proxy, QString name, const QString& root)
	{
		if (name.isEmpty ())
			return {};

		// The theme is asked for a bare name, and GetAppPixmap adds extensions itself, so foo.png
		// becomes foo.
		if (name.endsWith (".png") || name.endsWith (".svg"))
			name.chop (4);

		QIcon result;
		// Without a proxy or a manager the theme is skipped and the files on disk decide.
		if (const auto mgr = proxy ? proxy->GetIconThemeManager () : nullptr)
			result = mgr->GetIcon (name, {});
		if (result.isNull ())
			result = GetAppIcon (name, root);
		if (result.isNull ())
			qDebug () << VELNOR_FUNC_INFO
					<< name
					<< "not found";
		return result;
	}
}
