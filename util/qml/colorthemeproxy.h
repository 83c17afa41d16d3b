/*
 * Gives QML one bindable property per theme colour. Each property reads through its own getter,
 * which hands a fixed section and key to GetColor (), and that asks the manager, so no colour is
 * stored here. All the properties share one change signal: when it fires, bound expressions run
 * their getters again and pick up the new theme. A new colour needs both a Q_PROPERTY line and a
 * getter, and nothing checks the two strings at compile time.
 */
#pragma once

#include <QColor>
#include <QObject>
#include "qmlconfig.h"

namespace Velnor
{
	/* A forward declaration is enough, since the inline getters call only GetColor (), whose body
	   is in the source file. */
	class IColorThemeManager;
}

namespace Velnor::Util
{
	/** The QML colours of the current colour theme as read-only properties
	 * "color_<section>_<key>", read afresh from the manager each time.
	 *
	 * A view sets it as a context property; colorsChanged follows the
	 * manager's theme changes.
	 */
	class UTIL_QML_API ColorThemeProxy : public QObject
	{
		Q_OBJECT

		Q_PROPERTY (QColor color_TextView_TopColor READ GetTextViewTopColor NOTIFY colorsChanged)
		Q_PROPERTY (QColor color_TextView_BottomColor READ GetTextViewBottomColor NOTIFY colorsChanged)
		Q_PROPERTY (QColor color_TextView_TitleTextColor READ GetTextViewTitleTextColor NOTIFY colorsChanged)
		Q_PROPERTY (QColor color_TextView_TextColor READ GetTextViewTextColor NOTIFY colorsChanged)
		Q_PROPERTY (QColor color_TextView_Aux1TextColor READ GetTextViewAux1TextColor NOTIFY colorsChanged)
		Q_PROPERTY (QColor color_TextView_Aux2TextColor READ GetTextViewAux2TextColor NOTIFY colorsChanged)
		Q_PROPERTY (QColor color_TextView_Aux3TextColor READ GetTextViewAux3TextColor NOTIFY colorsChanged)
		Q_PROPERTY (QColor color_TextBox_TopColor READ GetTextBoxTopColor NOTIFY colorsChanged)
		Q_PROPERTY (QColor color_TextBox_BottomColor READ GetTextBoxBottomColor NOTIFY colorsChanged)
		Q_PROPERTY (QColor color_TextBox_BorderColor READ GetTextBoxBorderColor NOTIFY colorsChanged)
		Q_PROPERTY (QColor color_TextBox_HighlightTopColor READ GetTextBoxHighlightTopColor NOTIFY colorsChanged)
		Q_PROPERTY (QColor color_TextBox_HighlightBottomColor READ GetTextBoxHighlightBottomColor NOTIFY colorsChanged)
		Q_PROPERTY (QColor color_TextBox_HighlightBorderColor READ GetTextBoxHighlightBorderColor NOTIFY colorsChanged)
		Q_PROPERTY (QColor color_TextBox_TitleTextColor READ GetTextBoxTitleTextColor NOTIFY colorsChanged)
		Q_PROPERTY (QColor color_TextBox_TextColor READ GetTextBoxTextColor NOTIFY colorsChanged)
		Q_PROPERTY (QColor color_TextBox_Aux1TextColor READ GetTextBoxAux1TextColor NOTIFY colorsChanged)
		Q_PROPERTY (QColor color_TextBox_Aux2TextColor READ GetTextBoxAux2TextColor NOTIFY colorsChanged)
		Q_PROPERTY (QColor color_TextBox_Aux3TextColor READ GetTextBoxAux3TextColor NOTIFY colorsChanged)
		Q_PROPERTY (QColor color_ToolButton_TopColor READ GetToolButtonTopColor NOTIFY colorsChanged)
		Q_PROPERTY (QColor color_ToolButton_BottomColor READ GetToolButtonBottomColor NOTIFY colorsChanged)
		Q_PROPERTY (QColor color_ToolButton_BorderColor READ GetToolButtonBorderColor NOTIFY colorsChanged)
		Q_PROPERTY (QColor color_ToolButton_SelectedTopColor READ GetToolButtonSelectedTopColor NOTIFY colorsChanged)
		Q_PROPERTY (QColor color_ToolButton_SelectedBottomColor READ GetToolButtonSelectedBottomColor NOTIFY colorsChanged)
		Q_PROPERTY (QColor color_ToolButton_SelectedBorderColor READ GetToolButtonSelectedBorderColor NOTIFY colorsChanged)
		Q_PROPERTY (QColor color_ToolButton_HoveredTopColor READ GetToolButtonHoveredTopColor NOTIFY colorsChanged)
		Q_PROPERTY (QColor color_ToolButton_HoveredBottomColor READ GetToolButtonHoveredBottomColor NOTIFY colorsChanged)
		Q_PROPERTY (QColor color_ToolButton_HoveredBorderColor READ GetToolButtonHoveredBorderColor NOTIFY colorsChanged)
		Q_PROPERTY (QColor color_ToolButton_PressedBorderColor READ GetToolButtonPressedBorderColor NOTIFY colorsChanged)
		Q_PROPERTY (QColor color_ToolButton_TextColor READ GetToolButtonTextColor NOTIFY colorsChanged)
		Q_PROPERTY (QColor color_Panel_TopColor READ GetPanelTopColor NOTIFY colorsChanged)
		Q_PROPERTY (QColor color_Panel_BottomColor READ GetPanelBottomColor NOTIFY colorsChanged)
		Q_PROPERTY (QColor color_Panel_TextColor READ GetPanelTextColor NOTIFY colorsChanged)

		IColorThemeManager * const Manager_;
	public:
		/* The manager must not be null, as the constructor calls it at once, and it must outlive
		   the proxy, which keeps the raw pointer. The parent is the usual QObject owner of the
		   proxy and has no effect on the manager's lifetime. */
		ColorThemeProxy (IColorThemeManager *manager, QObject *parent);

		/* The common path of the getters below. The group is the section and the role is the key,
		   so "TextView" and "TopColor" serve color_TextView_TopColor. It is neither a slot nor
		   invokable, so QML reaches it through the properties. */
		QColor GetColor (const QString& group, const QString& role) const;

		/* The TextView section has no border or highlight key, unlike TextBox. */
		QColor GetTextViewTopColor () const { return GetColor ("TextView", "TopColor"); }
		QColor GetTextViewBottomColor () const { return GetColor ("TextView", "BottomColor"); }
		QColor GetTextViewTitleTextColor () const { return GetColor ("TextView", "TitleTextColor"); }
		QColor GetTextViewTextColor () const { return GetColor ("TextView", "TextColor"); }
		QColor GetTextViewAux1TextColor () const { return GetColor ("TextView", "Aux1TextColor"); }
		QColor GetTextViewAux2TextColor () const { return GetColor ("TextView", "Aux2TextColor"); }
		QColor GetTextViewAux3TextColor () const { return GetColor ("TextView", "Aux3TextColor"); }
		/* TextBox has the same keys as TextView and adds a border and a highlighted set. */
		QColor GetTextBoxTopColor () const { return GetColor ("TextBox", "TopColor"); }
		QColor GetTextBoxBottomColor () const { return GetColor ("TextBox", "BottomColor"); }
		QColor GetTextBoxBorderColor () const { return GetColor ("TextBox", "BorderColor"); }
		/* The state is part of the key, not of the section: the highlighted top colour is
		   "HighlightTopColor" within "TextBox". */
		QColor GetTextBoxHighlightTopColor () const { return GetColor ("TextBox", "HighlightTopColor"); }
		QColor GetTextBoxHighlightBottomColor () const { return GetColor ("TextBox", "HighlightBottomColor"); }
		QColor GetTextBoxHighlightBorderColor () const { return GetColor ("TextBox", "HighlightBorderColor"); }
		QColor GetTextBoxTitleTextColor () const { return GetColor ("TextBox", "TitleTextColor"); }
		QColor GetTextBoxTextColor () const { return GetColor ("TextBox", "TextColor"); }
		QColor GetTextBoxAux1TextColor () const { return GetColor ("TextBox", "Aux1TextColor"); }
		QColor GetTextBoxAux2TextColor () const { return GetColor ("TextBox", "Aux2TextColor"); }
		QColor GetTextBoxAux3TextColor () const { return GetColor ("TextBox", "Aux3TextColor"); }
		QColor GetToolButtonTopColor () const { return GetColor ("ToolButton", "TopColor"); }
		QColor GetToolButtonBottomColor () const { return GetColor ("ToolButton", "BottomColor"); }
		QColor GetToolButtonBorderColor () const { return GetColor ("ToolButton", "BorderColor"); }
		/* The selected and hovered states each have a full set of top, bottom and border keys. */
		QColor GetToolButtonSelectedTopColor () const { return GetColor ("ToolButton", "SelectedTopColor"); }
		QColor GetToolButtonSelectedBottomColor () const { return GetColor ("ToolButton", "SelectedBottomColor"); }
		QColor GetToolButtonSelectedBorderColor () const { return GetColor ("ToolButton", "SelectedBorderColor"); }
		QColor GetToolButtonHoveredTopColor () const { return GetColor ("ToolButton", "HoveredTopColor"); }
		QColor GetToolButtonHoveredBottomColor () const { return GetColor ("ToolButton", "HoveredBottomColor"); }
		QColor GetToolButtonHoveredBorderColor () const { return GetColor ("ToolButton", "HoveredBorderColor"); }
		/* Pressed has a border key only; a view must take the top and bottom colours from another
		   state. */
		QColor GetToolButtonPressedBorderColor () const { return GetColor ("ToolButton", "PressedBorderColor"); }
		/* There is one text colour here, with no separate key for the selected, hovered or pressed
		   state. */
		QColor GetToolButtonTextColor () const { return GetColor ("ToolButton", "TextColor"); }
		/* Panel has top, bottom and text keys, with no border key. */
		QColor GetPanelTopColor () const { return GetColor ("Panel", "TopColor"); }
		QColor GetPanelBottomColor () const { return GetColor ("Panel", "BottomColor"); }
		QColor GetPanelTextColor () const { return GetColor ("Panel", "TextColor"); }
	public slots:
		/** The colour with its alpha set to the fraction alpha (0 to 1).
		 */
		QColor setAlpha (QColor color, double alpha);
	signals:
		/* Carries no argument, so a listener can't tell which colour changed and must read again
		   those it uses. It is raised straight from the manager's themeChanged through a signal to
		   signal connection. */
		void colorsChanged ();
	};
}
