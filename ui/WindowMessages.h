#pragma once

// The main window's message numbers. Tiles and pages reach the main window through queued
// signals carrying these numbers and their data; the numbers keep each action's identity.

#include <QMetaType>
#include <QString>

inline constexpr int WM_APP = 0x8000;

inline constexpr int WM_CARREGA_MONTADORA = WM_APP + 500;   // make screen
inline constexpr int WM_CARREGA_GRUPOMODELO = WM_APP + 501; // model-group screen
inline constexpr int WM_CARREGA_MODELO = WM_APP + 502;      // model screen
inline constexpr int WM_CARREGA_SISTEMA = WM_APP + 503;     // system screen
inline constexpr int WM_CARREGA_SISTEMAINFO = WM_APP + 504; // system chosen: system page
inline constexpr int WM_PESQUISA_FALHA = WM_APP + 505;      // fault search
inline constexpr int WM_ULTIMOS_SISTEMAS = WM_APP + 506;    // recently used systems
inline constexpr int WM_GRAFICO_VLM = WM_APP + 507;         // open a stored recording
inline constexpr int WM_BUSCA_AUTOMATICA = WM_APP + 508;    // system-type picture tile
inline constexpr int WM_PROGRAMAR_VLM = WM_APP + 520;       // program the recorder
inline constexpr int WM_DIAG_CLICK2 = WM_APP + 521;         // recently-used tile
inline constexpr int WM_CARACTERISTICAS = WM_APP + 530;     // information page
inline constexpr int WM_DO_UPDATE = WM_APP + 540;           // update prompt

// A WParam at or above kBackFlag means "back": the handler keeps the stored selection.
inline constexpr int kBackFlag = 0x10000;
inline constexpr int kBackFromSistema = 0x10002;

// One posted message. A tile carries its catalogue code and caption; Generation is the screen
// the sender belonged to, so a message from a screen already replaced is dropped.
struct WindowMessage {
    int Msg = 0;
    int WParam = 0;
    int Code = 0;
    QString Caption;
    quint64 Generation = 0;

    bool IsBack() const { return WParam >= kBackFlag; }
};
Q_DECLARE_METATYPE(WindowMessage)
