/*
 * Shows the plug-in model in a tree behind a text filter, with a push button in the configure
 * column of each editable row. The buttons are persistent editors made by PrefDelegate, and
 * OpenConfigureButtons opens them at the start and again whenever rows appear, the layout changes
 * or the model is reset. Pressing one calls a slot of the settings opener, which learns the
 * plug-in from a property of the button. SizeFilter reports size changes to the page, so the
 * columns keep filling the viewport.
 */
#include "windows/pluginmanagerdialog.h"
#include <QEvent>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QStyledItemDelegate>
#include <QTreeView>
#include <QVBoxLayout>
#include <interfaces/core/iiconthememanager.h>
#include <util/gui/clearlineeditaddon.h>
#include "pluginmanager/pluginmanager.h"

namespace Velnor
{
	namespace
	{
		constexpr int ConfigureColumn = 2;
		// Serves both as the button's greatest width and as the column's width, so the two stay in
		// step.
		constexpr int ConfigureWidth = 48;

		class PluginsProxyModel : public QSortFilterProxyModel
		{
			QString Filter_;
		public:
			using QSortFilterProxyModel::QSortFilterProxyModel;

			void SetFilterText (const QString& text)
			{
				Filter_ = text;
				// Makes the proxy ask filterAcceptsRow again for its rows. Rows that come back
				// raise rowsInserted, which is how they get new buttons.
				invalidateFilter ();
			}
		protected:
			// Any column may hold the text, in any case.
			bool filterAcceptsRow (int sourceRow, const QModelIndex& sourceParent) const override
			{
				if (Filter_.isEmpty ())
					return true;

				const auto source = sourceModel ();
				for (int col = 0, cols = source->columnCount (sourceParent); col < cols; ++col)
					if (source->index (sourceRow, col, sourceParent).data ().toString ()
							.contains (Filter_, Qt::CaseInsensitive))
						return true;
				return false;
			}
		};

		class PrefDelegate : public QStyledItemDelegate
		{
			QObject * const SettingsOpener_;
			IIconThemeManager * const Icons_;
		public:
			PrefDelegate (QObject *settingsOpener, IIconThemeManager *icons, QObject *parent)
			: QStyledItemDelegate { parent }
			, SettingsOpener_ { settingsOpener }
			, Icons_ { icons }
			{
			}

			QWidget* createEditor (QWidget *parent,
					const QStyleOptionViewItem& option, const QModelIndex& index) const override
			{
				// Only editable cells of the configure column get a button; others fall back to
				// the standard editor.
				if (index.column () != ConfigureColumn || !(index.flags () & Qt::ItemIsEditable))
					return QStyledItemDelegate::createEditor (parent, option, index);

				const auto button = new QPushButton { parent };
				if (Icons_)
					button->setIcon (Icons_->GetIcon ("configure"));
				button->setToolTip (tr ("Configure..."));
				button->setMaximumWidth (ConfigureWidth);
				// The opener's slot takes no arguments, so this property is what tells it which
				// plug-in the button stands for.
				button->setProperty ("SettableObject", index.data (PluginManager::PluginObjectRole));
				// The opener is known only as a QObject, so its slot is looked up by name at run
				// time. Renaming the slot there still compiles but leaves the buttons without
				// effect.
				if (SettingsOpener_)
					connect (button,
							SIGNAL (released ()),
							SettingsOpener_,
							SLOT (handleSettingsForObject ()));
				return button;
			}

			QSize sizeHint (const QStyleOptionViewItem& option, const QModelIndex& index) const override
			{
				if (index.column () == ConfigureColumn)
					return { 32, 32 };
				return QStyledItemDelegate::sizeHint (option, index);
			}

			void updateEditorGeometry (QWidget *editor,
					const QStyleOptionViewItem& option, const QModelIndex&) const override
			{
				// Gives the editor the whole cell; the button's maximum width still limits it.
				editor->setGeometry (option.rect);
			}
		};

		class SizeFilter : public QObject
		{
			PluginManagerDialog * const Page_;
		public:
			explicit SizeFilter (PluginManagerDialog *page)
			: QObject { page }
			, Page_ { page }
			{
			}

			bool eventFilter (QObject*, QEvent *event) override
			{
				if (event->type () == QEvent::Resize || event->type () == QEvent::Show)
					Page_->readjustColumns ();
				// The event is only observed: the tree and its viewport must still handle it.
				return false;
			}
		};
	}

	PluginManagerDialog::PluginManagerDialog (QAbstractItemModel *model, const ICoreProxy_ptr& proxy,
			QObject *settingsOpener, QWidget *parent)
	: QWidget { parent }
	, FilterProxy_ { new PluginsProxyModel { this } }
	, FilterLine_ { new QLineEdit }
	, PluginsTree_ { new QTreeView }
	, SettingsOpener_ { settingsOpener }
	{
		// Changes in the source model are filtered again at once, without new text being typed.
		FilterProxy_->setDynamicSortFilter (true);

		if (objectName ().isEmpty ())
			setObjectName ("PluginManagerDialog");
		resize (700, 400);
		setSizePolicy (QSizePolicy::MinimumExpanding, QSizePolicy::MinimumExpanding);
		setWindowIcon (QIcon { ":/resources/images/velnor.svg" });
		setWindowTitle (tr ("Plugin Manager"));

		const auto layout = new QVBoxLayout { this };
		layout->setObjectName ("verticalLayout");
		layout->setContentsMargins (0, 0, 0, 0);
		layout->addWidget (FilterLine_);
		layout->addWidget (PluginsTree_);

		FilterLine_->setObjectName ("FilterLine_");
		FilterLine_->setPlaceholderText (tr ("Filter plugins..."));

		PluginsTree_->setObjectName ("PluginsTree_");
		PluginsTree_->setMinimumSize (120, 0);
		// No click or key starts editing. The buttons don't depend on triggers, since
		// openPersistentEditor is called directly.
		PluginsTree_->setEditTriggers (QAbstractItemView::NoEditTriggers);
		PluginsTree_->setAlternatingRowColors (true);
		PluginsTree_->setIconSize ({ 48, 48 });
		PluginsTree_->setRootIsDecorated (false);
		PluginsTree_->setUniformRowHeights (true);
		PluginsTree_->setItemsExpandable (false);
		PluginsTree_->setExpandsOnDoubleClick (false);
		PluginsTree_->header ()->setDefaultSectionSize (220);
		PluginsTree_->setWordWrap (true);

		FilterProxy_->setSourceModel (model);
		PluginsTree_->setModel (FilterProxy_);

		const auto icons = proxy ? proxy->GetIconThemeManager () : nullptr;
		// The view doesn't take ownership of a delegate, so the page is its parent. It must be set
		// before the first buttons are opened, or the standard editor would be created instead.
		PluginsTree_->setItemDelegateForColumn (ConfigureColumn, new PrefDelegate { settingsOpener, icons, this });

		// For an empty list the last row is -1, so the loop in OpenConfigureButtons doesn't run.
		OpenConfigureButtons (0, FilterProxy_->rowCount () - 1);
		// Rows the filter hides lose their buttons with them; they get new ones when shown again.
		connect (FilterProxy_,
				&QAbstractItemModel::rowsInserted,
				this,
				[this] (const QModelIndex&, int first, int last) { OpenConfigureButtons (first, last); });
		const auto reopenAll = [this] { OpenConfigureButtons (0, FilterProxy_->rowCount () - 1); };
		// Connected after setModel, so the tree handles these signals first: on a reset it drops
		// its old editors before new ones are opened.
		connect (FilterProxy_, &QAbstractItemModel::layoutChanged, this, reopenAll);
		connect (FilterProxy_, &QAbstractItemModel::modelReset, this, reopenAll);

		// The tree gets its resize before it lays out its viewport: the viewport's own tells the new width.
		const auto sizeFilter = new SizeFilter { this };
		PluginsTree_->installEventFilter (sizeFilter);
		PluginsTree_->viewport ()->installEventFilter (sizeFilter);

		// The proxy class has no Q_OBJECT, so its method is connected by pointer, which needs the
		// cast from the member's base type.
		connect (FilterLine_,
				&QLineEdit::textChanged,
				static_cast<PluginsProxyModel*> (FilterProxy_),
				&PluginsProxyModel::SetFilterText);

		// Without a core proxy the page still works, but has no button icons and no clear addon.
		if (proxy)
			new Util::ClearLineEditAddon { proxy, FilterLine_ };
	}

	// The row counts the filtered list, not the source model. A persistent editor is found as the
	// index widget; a row without a button gives null.
	QWidget* PluginManagerDialog::GetConfigureButton (int row) const
	{
		return PluginsTree_->indexWidget (FilterProxy_->index (row, ConfigureColumn));
	}

	// Both ends are included. Rows that aren't editable stay without a button.
	void PluginManagerDialog::OpenConfigureButtons (int first, int last)
	{
		for (int row = first; row <= last; ++row)
		{
			const auto& index = FilterProxy_->index (row, ConfigureColumn);
			if (index.flags () & Qt::ItemIsEditable)
				PluginsTree_->openPersistentEditor (index);
		}
	}

	void PluginManagerDialog::readjustColumns ()
	{
		const auto header = PluginsTree_->header ();
		// The middle column takes what the others leave: a viewport of 700 with a first column of
		// 220 gives 700 - 220 - 48 = 432.
		header->resizeSection (1, PluginsTree_->viewport ()->width () - header->sectionSize (0) - ConfigureWidth);
		header->resizeSection (ConfigureColumn, ConfigureWidth);
	}

	void PluginManagerDialog::accept ()
	{
	}

	void PluginManagerDialog::reject ()
	{
	}
}
