/*
 * Builds a settings dialog from an XML document and keeps the document, the editors and the
 * properties of a BaseSettingsManager in step. RegisterObject () loads the document, gives the
 * manager its defaults and then makes the pages, with the manager in init mode for both steps.
 * Edits wait as pending changes in the item handler factory until accept () puts them into the
 * manager and the document, or reject () sets the editors back from the manager. In the other
 * direction, an event filter on the manager updates an editor when its property changes. The rest
 * is the search, which disables what does not match, and the jump to the page of a named setting.
 */
#include "xmlsettingsdialog.h"
#include <util/util/signature.h>
#include <stdexcept>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDomDocument>
#include <QDomElement>
#include <QDynamicPropertyChangeEvent>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTabWidget>
#include <QUrl>
#include <QMetaMethod>
#include <QtDebug>
#include "basesettingsmanager.h"
#include "itemhandlers/itemhandlerbase.h"
#include "itemhandlers/itemhandlerfactory.h"

namespace Velnor
{
	namespace
	{
		// A custom widget that only shows something has no accept or reject of its own.
		void InvokeIfPresent (QObject *object, const char *signature)
		{
			// Looked up by name at run time, since custom widgets arrive as plain QWidget
			// pointers. The signature has to be in the normalised form moc stores, without spaces.
			const auto mo = object->metaObject ();
			const auto index = mo->indexOfMethod (signature);
			if (index >= 0)
				mo->method (index).invoke (object);
		}
	}

namespace Util
{
	XmlSettingsDialog::XmlSettingsDialog ()
	: Pages_ { new QStackedWidget { this } }
	, DefaultLang_ { "en" }
	, Document_ { std::make_shared<QDomDocument> () }
	, Factory_ { new ItemHandlerFactory { this } }
	{
		const auto mainLay = new QHBoxLayout { this };
		mainLay->setContentsMargins (0, 0, 0, 0);
		mainLay->addWidget (Pages_);
	}

	XmlSettingsDialog::~XmlSettingsDialog ()
	{
		delete Factory_;
	}

	// Returns the first candidate that is an existing file, or an empty string. A relative
	// "core.xml" is tried as ":/core.xml" in the resources and then in the "settings" directory
	// beside the program; an absolute name is tried as it stands before those two.
	QString XmlSettingsDialog::ResolveFileName (const QString& name)
	{
		// A relative name is never taken from the current directory: that would make the
		// settings depend on where the program was started.
		QStringList candidates;
		if (QFileInfo { name }.isAbsolute ())
			candidates << name;
		candidates << ":/" + name
				<< QCoreApplication::applicationDirPath () + "/settings/" + name;

		for (const auto& candidate : candidates)
			if (QFileInfo { candidate }.isFile ())
				return candidate;
		return {};
	}

	// Loading and building are separate steps: after the load the manager already has its values,
	// even with no editors made. BuildPages () does nothing without a loaded document, and nothing
	// when run again.
	void XmlSettingsDialog::RegisterObject (BaseSettingsManager *manager, const QString& name)
	{
		if (LoadDocument (manager, name))
			BuildPages ();
	}

	// Returns false after a warning if the file is not found or cannot be opened, is not
	// well-formed XML or has a root other than "settings". Manager_ and the names are set even
	// then, but no default has been applied and no signal connected.
	bool XmlSettingsDialog::LoadDocument (BaseSettingsManager *manager, const QString& name)
	{
		const QFileInfo nameInfo { name };
		Basename_ = nameInfo.baseName ();
		// For "core.xml" both names are "core". For "core.conf" the base name is "core" while the
		// translation context is "core.conf", so catalogues must use that longer name.
		TranslationContext_ = name.endsWith (".xml") ?
				Basename_ :
				nameInfo.fileName ();
		Manager_ = manager;

		const auto& path = ResolveFileName (name);
		QFile file { path };
		if (path.isEmpty () || !file.open (QIODevice::ReadOnly))
		{
			qWarning () << VELNOR_FUNC_INFO
					<< "cannot open file"
					<< path
					<< name;
			return false;
		}

		const auto& data = file.readAll ();
		file.close ();
		// Taken from the file actually found, as the name passed in may have been relative.
		DocumentDir_ = QFileInfo { path }.absolutePath ();

		QString errorMsg;
		int errorLine = 0;
		int errorColumn = 0;
		if (!Document_->setContent (data, false, &errorMsg, &errorLine, &errorColumn))
		{
			qWarning () << VELNOR_FUNC_INFO
					<< "Could not parse file, line"
					<< errorLine
					<< "; column"
					<< errorColumn
					<< errorMsg;
			return false;
		}

		const auto& root = Document_->documentElement ();
		if (root.tagName () != "settings")
		{
			qWarning () << VELNOR_FUNC_INFO
					<< "Bad settings file";
			return false;
		}

		{
			// In init mode the properties are set and reported as usual, but the defaults are not
			// written to the store as if the user had changed them.
			const auto initGuard = Manager_->EnterInitMode ();

			for (auto declaration = root.firstChildElement ("declare");
					!declaration.isNull ();
					declaration = declaration.nextSiblingElement ("declare"))
				if (declaration.hasAttribute ("defaultlang"))
					DefaultLang_ = declaration.attribute ("defaultlang");

			for (auto page = root.firstChildElement ("page");
					!page.isNull ();
					page = page.nextSiblingElement ("page"))
				ApplyDefaults (page);
		}

		DocumentLoaded_ = true;

		// Connected only once the load has succeeded, after every early return. With string-based
		// connections a mismatch in the spelled-out types shows only at run time.
		connect (Manager_,
				SIGNAL (showPageRequested (Util::BaseSettingsManager*, const QString&)),
				this,
				SLOT (handleShowPageRequested (Util::BaseSettingsManager*, const QString&)));
		return true;
	}

	void XmlSettingsDialog::BuildPages ()
	{
		if (!DocumentLoaded_ || PagesBuilt_)
			return;
		PagesBuilt_ = true;

		{
			const auto initGuard = Manager_->EnterInitMode ();

			const auto& root = Document_->documentElement ();
			for (auto page = root.firstChildElement ("page");
					!page.isNull ();
					page = page.nextSiblingElement ("page"))
				ParsePage (page);
		}

		// Installed after the pages are built: ParseItem () gives each editor its value and then
		// sets the same value on the manager, which the filter would send to the editor a second
		// time.
		Manager_->installEventFilter (this);

		// The document still has the values it was read with; this brings in the manager's, so
		// that GetXml () reflects the current settings.
		UpdateXml (true);
	}

	bool XmlSettingsDialog::HasPages () const
	{
		return PagesBuilt_;
	}

	// Gives the manager a value for each item below the container. GetValue () prefers what the
	// manager already has, so a setting loaded from the store is set to itself and not overwritten
	// by the document's default.
	void XmlSettingsDialog::ApplyDefaults (const QDomElement& container)
	{
		// The same walk as ParseContainer's, without the editors.
		for (auto item = container.firstChildElement ("item");
				!item.isNull ();
				item = item.nextSiblingElement ("item"))
		{
			if (item.attribute ("type").isEmpty ())
				continue;

			// A checkable group box holds items of its own.
			ApplyDefaults (item);

			const auto& property = item.attribute ("property");
			if (!property.isEmpty ())
			{
				// Invalid if no handler takes the item or its default cannot be resolved. The name
				// is then remembered, so that GetValue () does not try again, and warn again, when
				// the pages are built.
				const auto& value = GetValue (item);
				if (!value.isValid ())
					UnresolvedDefaults_ << property;
				// Names go to the manager as Latin-1 and eventFilter () turns them back the same
				// way, so a property name has to fit that encoding for its editor to be found.
				Manager_->setProperty (property.toLatin1 ().constData (), value);
			}
		}

		for (const auto& tag : { "groupbox", "scrollarea", "tab" })
			for (auto child = container.firstChildElement (tag);
					!child.isNull ();
					child = child.nextSiblingElement (tag))
				ApplyDefaults (child);
	}

	BaseSettingsManager* XmlSettingsDialog::GetManagerObject () const
	{
		return Manager_;
	}

	QString XmlSettingsDialog::GetXml () const
	{
		return Document_->toString (1);
	}

	void XmlSettingsDialog::MergeXml (const QByteArray& xml)
	{
		QDomDocument newDoc;
		newDoc.setContent (xml, false);

		if (Manager_)
		{
			const auto& names = Manager_->dynamicPropertyNames ();

			const auto& items = newDoc.elementsByTagName ("item");
			for (int i = 0; i < items.size (); ++i)
			{
				const auto& item = items.at (i).toElement ();
				const auto& propName = item.attribute ("property");
				if (!names.contains (propName.toLatin1 ()))
					continue;

				const auto& value = GetValue (item);
				if (value.isNull ())
					continue;

				Manager_->setProperty (propName.toLatin1 ().constData (), value);

				if (const auto object = findChild<QWidget*> (propName))
					Factory_->SetValue (object, value);
				else
					qWarning () << VELNOR_FUNC_INFO
							<< "could not find object for property"
							<< propName;
			}
		}

		UpdateXml (false);
		Factory_->ClearPendingChanges ();
	}

	// Puts the widget into the one placeholder with this object name and throws std::runtime_error
	// if there is none or more than one. The layout makes the placeholder the widget's parent, so
	// it is destroyed with the dialog unless someone deletes it earlier.
	void XmlSettingsDialog::SetCustomWidget (const QString& name, QWidget *widget)
	{
		const auto& placeholders = findChildren<QWidget*> (name);
		if (placeholders.isEmpty ())
			throw std::runtime_error (QString ("Widget %1 not found")
					.arg (name).toLocal8Bit ().constData ());
		if (placeholders.size () > 1)
			throw std::runtime_error (QString ("Widget %1 appears to exist more than once")
					.arg (name).toLocal8Bit ().constData ());

		const auto placeholder = placeholders.at (0);
		auto layout = placeholder->layout ();
		if (!layout)
		{
			layout = new QHBoxLayout { placeholder };
			layout->setContentsMargins (0, 0, 0, 0);
		}
		layout->addWidget (widget);

		CustomWidgets_ << widget;
		// Without this, a widget deleted early would stay in the list and accept () or reject ()
		// would still call it.
		connect (widget,
				SIGNAL (destroyed (QObject*)),
				this,
				SLOT (handleCustomDestroyed ()));

		// Qt would open them itself and drop a failure with a warning.
		auto labels = widget->findChildren<QLabel*> ();
		// findChildren () leaves out the widget itself, which may be a label too.
		if (const auto label = qobject_cast<QLabel*> (widget))
			labels << label;
		for (const auto label : labels)
		{
			if (!label->openExternalLinks ())
				continue;
			// While this property is on, QLabel opens the link by itself and does not emit
			// linkActivated, so OpenLink () would not be reached. Labels without it are left
			// alone, and labels the widget creates later are not covered.
			label->setOpenExternalLinks (false);
			connect (label,
					&QLabel::linkActivated,
					this,
					[this] (const QString& link) { OpenLink (QUrl { link }); });
		}
	}

	void XmlSettingsDialog::OpenLink (const QUrl& url)
	{
		if (QDesktopServices::openUrl (url))
			return;

		// A failed web address gets advice on installing a browser; for other schemes, such as
		// mailto, the box says only that no program was found.
		const bool web = url.scheme () == "http" || url.scheme () == "https";
		const auto& text = web ?
				tr ("Unable to open %1: no web browser was found.") :
				tr ("Unable to open %1: no program to open it was found.");
		const auto box = new QMessageBox { QMessageBox::Warning,
				"Velnor",
				text.arg (url.toDisplayString ()),
				QMessageBox::Ok,
				window () };
		// The address comes from a link, so it is shown literally and not interpreted as rich
		// text.
		box->setTextFormat (Qt::PlainText);
		if (web)
			box->setInformativeText (tr ("Install a web browser and xdg-open (xdg-utils), "
					"or name the browser in the BROWSER environment variable."));
		// open () returns at once, so nothing here could delete the box afterwards; it deletes
		// itself when closed.
		box->setAttribute (Qt::WA_DeleteOnClose);
		// Window-modal without a loop of its own: the click that asked is still being handled.
		box->open ();
	}

	void XmlSettingsDialog::SetDataSource (const QString& property, QAbstractItemModel *model)
	{
		Factory_->SetDataSource (property, model, this);
	}

	void XmlSettingsDialog::SetPage (int index)
	{
		Pages_->setCurrentIndex (index);
	}

	QStringList XmlSettingsDialog::GetPages () const
	{
		return PageTitles_;
	}

	// Tries the page's icon names in order and returns the first that gives a non-null icon. An
	// index out of range, or no usable name, gives an empty icon.
	QIcon XmlSettingsDialog::GetPageIcon (int index) const
	{
		if (index < 0 || index >= PageIcons_.size ())
			return {};

		for (const auto& name : PageIcons_.at (index))
		{
			if (name.startsWith ("theme://"))
				return QIcon::fromTheme (name.mid (8), QIcon {});

			if (name.isEmpty ())
				continue;

			const QIcon icon { name };
			if (!icon.isNull ())
				return icon;
		}
		return {};
	}

	QString XmlSettingsDialog::Translate (const QString& text) const
	{
		if (text.isEmpty ())
			return text;

		// The context is the one LoadDocument () took from the file name, so the catalogue must
		// hold the texts under it. With no translation Qt returns the source text.
		return QCoreApplication::translate (TranslationContext_.toLocal8Bit ().constData (),
				text.toUtf8 ().constData (),
				nullptr,
				-1);
	}

	QString XmlSettingsDialog::GetLabel (const QDomElement& element) const
	{
		// A missing label needs no check: a null element has empty attributes, so the result is an
		// empty string.
		return Translate (element.firstChildElement ("label").attribute ("value"));
	}

	QString XmlSettingsDialog::GetTooltip (const QDomElement& element) const
	{
		// The line breaks and indentation of the XML are folded into single spaces before the
		// lookup, so the catalogue must hold the text in that folded form.
		return Translate (element.firstChildElement ("tooltip").text ().simplified ());
	}

	void XmlSettingsDialog::SetTooltip (QWidget *widget, const QDomElement& element) const
	{
		const auto& tooltip = GetTooltip (element);
		if (!tooltip.isEmpty ())
			widget->setToolTip (tooltip);
	}

	XmlSettingsDialog::LabelTexts XmlSettingsDialog::GetLabelTexts (const QDomElement& element) const
	{
		// The flag tells a missing element from one that is there with an empty value.
		const auto get = [this, &element] (const QString& name) -> QPair<bool, QString>
		{
			const auto& child = element.firstChildElement (name);
			if (child.isNull ())
				return { false, {} };
			return { true, Translate (child.attribute ("value")) };
		};

		LabelTexts result;
		result.Label_ = get ("label");
		result.Suffix_ = get ("suffix");
		result.SpecialValue_ = get ("specialValue");
		return result;
	}

	QString XmlSettingsDialog::GetBasename () const
	{
		return Basename_;
	}

	QString XmlSettingsDialog::GetDocumentDirectory () const
	{
		return DocumentDir_;
	}

	QVariant XmlSettingsDialog::GetValue (const QDomElement& item) const
	{
		if (const auto handler = Factory_->FindHandler (item))
			return GetValue (*handler, item);
		return {};
	}

	// Looks in a fixed order: the manager's current value, then nothing for a default already
	// known not to resolve, then the default the handler finds in the item. The manager comes
	// first so that a stored setting wins over the document.
	QVariant XmlSettingsDialog::GetValue (const ItemHandlerBase& handler, const QDomElement& item) const
	{
		if (Manager_)
		{
			const auto& value = Manager_->property (item.attribute ("property").toLatin1 ().constData ());
			if (value.isValid ())
				return value;
		}
		// Resolved, and warned about, when the document was loaded.
		if (UnresolvedDefaults_.contains (item.attribute ("property")))
			return {};
		return handler.ResolveValue (item, QVariant {});
	}

	void XmlSettingsDialog::ParsePage (const QDomElement& page)
	{
		// A title, an icon list and a widget are added exactly once for each page, even when
		// empty, so one index means the same page in PageTitles_, PageIcons_ and Pages_.
		PageTitles_ << GetLabel (page);

		QStringList icons;
		// The attribute goes first and is therefore preferred over the entries of the "icons"
		// element.
		if (page.hasAttribute ("icon"))
			icons << page.attribute ("icon");
		const auto& iconsList = page.firstChildElement ("icons");
		for (auto icon = iconsList.firstChildElement ("icon");
				!icon.isNull ();
				icon = icon.nextSiblingElement ("icon"))
			icons << icon.text ();
		PageIcons_ << icons;

		const auto pageWidget = new QWidget;
		Pages_->addWidget (pageWidget);
		const auto layout = new QGridLayout { pageWidget };
		layout->setContentsMargins (0, 0, 0, 0);

		ParseContainer (page, pageWidget);

		// If nothing on the page asks for extra height, a spacer across both columns takes it in a
		// last row and keeps the content at the top. Beside a widget that does expand, it would
		// take a share of the room.
		const auto& descendants = pageWidget->findChildren<QWidget*> ();
		const bool expands = std::any_of (descendants.begin (), descendants.end (),
				[] (QWidget *w) { return w->sizePolicy ().verticalPolicy () & QSizePolicy::ExpandFlag; });
		if (!expands)
			layout->addItem (new QSpacerItem { 0, 0, QSizePolicy::Minimum, QSizePolicy::Expanding },
					layout->rowCount (), 0, 1, 2);
	}

	// Fills a widget that must already have a QGridLayout; otherwise it warns and adds nothing.
	// Items come first, then group boxes, scroll areas and tabs, whatever their order among each
	// other in the document. Nested containers are filled by recursion.
	void XmlSettingsDialog::ParseContainer (const QDomElement& element, QWidget *widget)
	{
		const auto grid = qobject_cast<QGridLayout*> (widget->layout ());
		if (!grid)
		{
			qWarning () << VELNOR_FUNC_INFO
					<< "the container has no grid layout"
					<< widget;
			return;
		}

		for (auto item = element.firstChildElement ("item");
				!item.isNull ();
				item = item.nextSiblingElement ("item"))
			ParseItem (item, widget);

		for (auto child = element.firstChildElement ("groupbox");
				!child.isNull ();
				child = child.nextSiblingElement ("groupbox"))
		{
			const auto box = new QGroupBox { GetLabel (child) };
			box->setSizePolicy (QSizePolicy::Expanding, QSizePolicy::Preferred);
			const auto boxLayout = new QGridLayout { box };
			boxLayout->setContentsMargins (2, 2, 2, 2);
			ParseContainer (child, box);
			grid->addWidget (box, grid->rowCount (), 0);
		}

		for (auto child = element.firstChildElement ("scrollarea");
				!child.isNull ();
				child = child.nextSiblingElement ("scrollarea"))
		{
			const auto area = new QScrollArea;
			// A missing attribute, or a text other than "on" and "off", means a scroll bar only
			// when needed.
			const auto policy = [] (const QString& text)
			{
				if (text == "on")
					return Qt::ScrollBarAlwaysOn;
				if (text == "off")
					return Qt::ScrollBarAlwaysOff;
				return Qt::ScrollBarAsNeeded;
			};
			area->setHorizontalScrollBarPolicy (policy (child.attribute ("horizontalScroll")));
			area->setVerticalScrollBarPolicy (policy (child.attribute ("verticalScroll")));
			area->setSizePolicy (QSizePolicy::Expanding, QSizePolicy::Expanding);

			const auto frame = new QFrame;
			frame->setSizePolicy (QSizePolicy::Expanding, QSizePolicy::Expanding);
			new QGridLayout { frame };
			ParseContainer (child, frame);

			// The frame has its layout and content by now: a layout added after setWidget () would
			// leave the frame invisible in the area.
			area->setWidget (frame);
			area->setWidgetResizable (true);
			frame->show ();

			const int row = grid->rowCount ();
			grid->addWidget (area, row, 0, 1, 2);
			// Sends spare height to the scroll area and not to the rows of plain items above it.
			grid->setRowStretch (row, 1);
		}

		// All "tab" children of one container share a single tab widget, made only if there is at
		// least one.
		auto tab = element.firstChildElement ("tab");
		if (tab.isNull ())
			return;

		const auto tabs = new QTabWidget;
		grid->addWidget (tabs, grid->rowCount (), 0, 1, 2);
		for (; !tab.isNull (); tab = tab.nextSiblingElement ("tab"))
		{
			const auto tabPage = new QWidget;
			const auto tabLayout = new QGridLayout { tabPage };
			tabLayout->setContentsMargins (0, 0, 0, 0);
			tabs->addTab (tabPage, GetLabel (tab));
			ParseContainer (tab, tabPage);
			// Below the content, so that a tab with few items keeps them at its top.
			tabLayout->addItem (new QSpacerItem { 0, 0, QSizePolicy::Minimum, QSizePolicy::Expanding },
					tabLayout->rowCount (), 0, 1, 1);
		}
	}

	void XmlSettingsDialog::ParseItem (const QDomElement& item, QWidget *widget)
	{
		const auto& type = item.attribute ("type");
		const auto& property = item.attribute ("property");
		if (type.isEmpty ())
			return;

		// An item of a type no handler knows costs only itself: it is reported and skipped, and
		// the rest of the page is still built.
		const auto handler = Factory_->FindHandler (item);
		if (!handler)
		{
			qWarning () << VELNOR_FUNC_INFO
					<< "unhandled type"
					<< type;
			return;
		}

		// Resolved once: the editor shows it and the manager holds it.
		const auto& value = GetValue (*handler, item);
		handler->Handle (item, widget, value);

		// An item without a property still gets its widget but leaves the manager alone.
		if (!property.isEmpty () && Manager_)
			Manager_->setProperty (property.toLatin1 ().constData (), value);
	}

	QList<QImage> XmlSettingsDialog::GetImages (const QDomElement& element) const
	{
		QList<QImage> result;
		for (auto binary = element.firstChildElement ("binary");
				!binary.isNull ();
				binary = binary.nextSiblingElement ("binary"))
		{
			QByteArray data;
			// With the place "rcc" the text is a file name to read, otherwise it is the image
			// itself in Base64. Files that cannot be opened and data that is no image are left
			// out, so the list may be shorter than the number of elements.
			if (binary.attribute ("place") == "rcc")
			{
				QFile file { binary.text () };
				if (!file.open (QIODevice::ReadOnly))
				{
					qWarning () << VELNOR_FUNC_INFO
							<< "could not open file"
							<< binary.text ()
							<< ", because"
							<< file.errorString ();
					continue;
				}
				data = file.readAll ();
			}
			else
				data = QByteArray::fromBase64 (binary.text ().toLatin1 ());

			if (binary.attribute ("type") != "image")
				continue;

			const auto& image = QImage::fromData (data);
			if (!image.isNull ())
				result << image;
		}
		return result;
	}

	// With whole set, copies the manager's value into each item that has a property. Otherwise it
	// copies only the pending changes, so it has to run before they are cleared.
	void XmlSettingsDialog::UpdateXml (bool whole)
	{
		const auto& items = Document_->elementsByTagName ("item");
		if (whole)
		{
			if (!Manager_)
				return;

			for (int i = 0; i < items.size (); ++i)
			{
				// A QDomElement is a handle to a shared node, so updating this copy changes
				// Document_ itself.
				auto item = items.at (i).toElement ();
				if (!item.hasAttribute ("property"))
					continue;

				const auto& name = item.attribute ("property");
				Factory_->UpdateValue (item, Manager_->property (name.toLatin1 ().constData ()));
			}
			return;
		}

		const auto& changes = Factory_->GetPendingChanges ();
		for (auto change = changes.begin (), end = changes.end (); change != end; ++change)
		{
			bool found = false;
			for (int i = 0; i < items.size (); ++i)
			{
				auto item = items.at (i).toElement ();
				if (item.attribute ("property") != change.key ())
					continue;

				Factory_->UpdateValue (item, change.value ());
				found = true;
				break;
			}

			// One stray change must not keep the others out of the document.
			if (!found)
				qWarning () << VELNOR_FUNC_INFO
						<< "element for property"
						<< change.key ()
						<< "not found";
		}
	}

	void XmlSettingsDialog::accept ()
	{
		const auto& changes = Factory_->GetPendingChanges ();
		if (Manager_)
			for (auto change = changes.begin (), end = changes.end (); change != end; ++change)
				Manager_->setProperty (change.key ().toLatin1 ().constData (), change.value ());

		// The pending changes feed both the manager and the document, and may be cleared only
		// after that.
		UpdateXml (false);
		Factory_->ClearPendingChanges ();

		// Called last, so that a custom widget's accept () already finds the new values in the
		// manager.
		for (const auto widget : CustomWidgets_)
			InvokeIfPresent (widget, "accept()");
	}

	// Edits reach the manager only through accept (), so it still has the values from before them.
	// Only editors with a pending change are set back, and the changes are dropped after the loop
	// that walks them.
	void XmlSettingsDialog::reject ()
	{
		const auto& changes = Factory_->GetPendingChanges ();
		for (auto change = changes.begin (), end = changes.end (); change != end; ++change)
		{
			const auto& name = change.key ();
			const auto object = findChild<QWidget*> (name);
			if (!object)
			{
				qWarning () << VELNOR_FUNC_INFO
						<< "could not find object for property"
						<< name;
				continue;
			}

			const auto& value = Manager_ ?
					Manager_->property (name.toLatin1 ().constData ()) :
					QVariant {};
			Factory_->SetValue (object, value);
		}

		Factory_->ClearPendingChanges ();

		for (const auto widget : CustomWidgets_)
			InvokeIfPresent (widget, "reject()");
	}

	// Brings the editor up to date when a property is set on the manager from elsewhere. Qt sends
	// this event for dynamic properties only. The base call does not consume the event, so the
	// manager goes on to handle it.
	bool XmlSettingsDialog::eventFilter (QObject *object, QEvent *event)
	{
		if (event->type () == QEvent::DynamicPropertyChange)
		{
			const auto& rawName = static_cast<QDynamicPropertyChangeEvent*> (event)->propertyName ();
			const auto& name = QString::fromLatin1 (rawName.constData ());
			if (!name.isEmpty ())
				if (const auto widget = findChild<QWidget*> (name))
					Factory_->SetValue (widget, object->property (rawName.constData ()));
		}
		return QWidget::eventFilter (object, event);
	}

	void XmlSettingsDialog::handlePushButtonReleased ()
	{
		// Must be reached through a signal: in a direct call sender () would be null.
		emit pushButtonClicked (sender ()->objectName ());
	}

	void XmlSettingsDialog::handleMoreThisStuffRequested ()
	{
		emit moreThisStuffRequested (sender ()->objectName ());
	}

	void XmlSettingsDialog::handleCustomDestroyed ()
	{
		const auto object = sender ();
		// The signal comes from QObject's destructor, when the QWidget part is already gone, so a
		// cast to QWidget would fail and only addresses are compared.
		CustomWidgets_.erase (std::remove_if (CustomWidgets_.begin (), CustomWidgets_.end (),
					[object] (QWidget *widget) { return static_cast<QObject*> (widget) == object; }),
				CustomWidgets_.end ());
	}

	namespace
	{
		bool Contains (const QString& haystack, const QString& text)
		{
			return haystack.contains (text, Qt::CaseInsensitive);
		}

		// The search disables what does not match and enables only that again: a widget
		// disabled for reasons of its own (an empty list to choose from) stays so.
		const char *const DisabledBySearch = "Velnor::DisabledBySearch";

		bool DisabledOfItsOwn (QWidget *widget)
		{
			// WA_ForceDisabled is set on a widget that was disabled itself, not on one that is
			// grey because its parent is. isEnabled () would mix up the two and take everything on
			// a disabled page for disabled of its own.
			return widget->testAttribute (Qt::WA_ForceDisabled) && !widget->property (DisabledBySearch).toBool ();
		}

		void SearchDisable (QWidget *widget)
		{
			if (DisabledOfItsOwn (widget))
				return;
			// The mark lets the next search tell this disabling from the widget's own and undo it.
			widget->setProperty (DisabledBySearch, true);
			widget->setEnabled (false);
		}

		void SearchEnable (QWidget *widget)
		{
			if (!widget->property (DisabledBySearch).toBool ())
				return;
			// Setting an invalid value removes the dynamic property, so no mark is left behind.
			widget->setProperty (DisabledBySearch, {});
			widget->setEnabled (true);
		}

		// A tab is enabled and disabled with its page.
		void SearchSetTab (QTabWidget *tabs, int index, bool enabled)
		{
			// setTabEnabled () also enables or disables the page, so the mark goes on the page.
			// Without it the next search would take the page for disabled of its own and leave the
			// tab grey for good.
			const auto page = tabs->widget (index);
			if (DisabledOfItsOwn (page))
				return;
			page->setProperty (DisabledBySearch, enabled ? QVariant {} : QVariant { true });
			tabs->setTabEnabled (index, enabled);
		}

		void EnableAll (QWidget *widget)
		{
			// Tabs need a step of their own, because enabling a page alone does not enable its
			// entry in the tab bar.
			for (const auto tabs : widget->findChildren<QTabWidget*> ())
				for (int i = 0; i < tabs->count (); ++i)
					SearchSetTab (tabs, i, true);

			for (const auto child : widget->findChildren<QWidget*> ())
				SearchEnable (child);
			SearchEnable (widget);
		}

		// Tells whether the widget or anything below it matches, and sets the enabled state on the
		// way back up. A widget with a match anywhere below must stay enabled, as a disabled
		// parent would disable the matching child with it.
		bool MatchWidgetTree (QWidget *widget, const QString& text)
		{
			auto children = widget->findChildren<QWidget*> (QString {}, Qt::FindDirectChildrenOnly);

			// Without this property a widget cannot match by itself and depends on its children. A
			// match here brings back the whole subtree with no look at the children.
			const auto& terms = widget->property ("SearchTerms").toStringList ();
			if (std::any_of (terms.begin (), terms.end (),
					[&text] (const QString& term) { return Contains (term, text); }))
			{
				EnableAll (widget);
				return true;
			}

			bool result = false;
			// Found at any depth and kept out of the walk over the children: that walk would enter
			// the tab bar, find no terms there and disable it.
			for (const auto tabs : widget->findChildren<QTabWidget*> ())
			{
				bool anyTab = false;
				for (int i = 0; i < tabs->count (); ++i)
				{
					const auto page = tabs->widget (i);
					// A matching title makes the walk through the page needless, as EnableAll ()
					// then brings the whole page back. With "behav", the tab "Behaviour" is
					// enabled with all its items, whatever their labels.
					const bool titleMatches = Contains (tabs->tabText (i), text);
					const bool matches = titleMatches || MatchWidgetTree (page, text);
					SearchSetTab (tabs, i, matches);
					if (titleMatches)
						EnableAll (page);
					anyTab = anyTab || matches;
				}

				// The tab widget is decided by its tabs alone.
				children.removeAll (tabs);
				for (const auto descendant : tabs->findChildren<QWidget*> ())
					children.removeAll (descendant);

				if (anyTab)
				{
					SearchEnable (tabs);
					result = true;
				}
			}

			// Goes on after the first match, because each child needs its own state set and not
			// just the answer for the parent.
			for (const auto child : children)
				if (MatchWidgetTree (child, text))
					result = true;

			if (result)
				SearchEnable (widget);
			else
				SearchDisable (widget);
			return result;
		}
	}

	// Returns the indexes of the matching pages in ascending order. An empty text ends the search
	// and returns all of them; a match in the page's title keeps the whole page; otherwise the
	// widgets decide. Searches may follow one another without an empty one between them, since the
	// walk also enables again what an earlier search disabled.
	QList<int> XmlSettingsDialog::HighlightMatches (const QString& text)
	{
		QList<int> result;
		for (int i = 0; i < Pages_->count (); ++i)
		{
			const auto page = Pages_->widget (i);
			if (text.isEmpty ())
			{
				EnableAll (page);
				result << i;
			}
			else if (Contains (PageTitles_.value (i), text))
			{
				EnableAll (page);
				result << i;
			}
			else if (MatchWidgetTree (page, text))
				result << i;
		}
		return result;
	}

	void XmlSettingsDialog::handleShowPageRequested (BaseSettingsManager *manager, const QString& name)
	{
		// Passed on before anything else, so listeners hear of the request even when the name is
		// empty or matches no editor here.
		emit showPageRequested (manager, name);

		if (name.isEmpty ())
			return;

		const auto child = findChild<QWidget*> (name);
		if (!child)
		{
			qWarning () << VELNOR_FUNC_INFO
					<< Basename_
					<< "cannot find child"
					<< name;
			return;
		}

		// The widget found last just below a stacked widget. A tab's page lies in the stack inside
		// the QTabWidget, and setCurrentWidget () needs that page, not the editor.
		QWidget *remembered = nullptr;
		// Climbs from the editor to the top without stopping, so nested tab widgets are all
		// switched, the innermost first. For a setting in a tab of a group box, the way leads over
		// the tab's page, the inner stack, the tab widget and the box to the page in Pages_, which
		// is then made current.
		for (auto widget = child; const auto parent = widget->parentWidget (); widget = parent)
		{
			if (Pages_->indexOf (parent) >= 0)
				Pages_->setCurrentWidget (parent);
			else if (qobject_cast<QStackedWidget*> (parent))
				remembered = widget;
			else if (const auto tabs = qobject_cast<QTabWidget*> (parent))
			{
				if (remembered)
					tabs->setCurrentWidget (remembered);
			}
		}
	}
}
}
