-- The vehicle catalogue: makes, models, their electronic systems, adapters, parameters,
-- faults, actuator tests, adjustments and the texts of each in Portuguese (1), Spanish (2)
-- and English (3). The program only reads it.
--
-- Text columns that the program compares with '' default to '' and are never NULL.

PRAGMA foreign_keys = OFF;

CREATE TABLE assoc_empresa_montadora (
    id_empresa   INTEGER NOT NULL,
    id_montadora INTEGER NOT NULL,
    PRIMARY KEY (id_empresa, id_montadora)
);

CREATE TABLE montadoras (
    codigo_montadora INTEGER PRIMARY KEY,
    nome_montadora   TEXT NOT NULL DEFAULT '',
    icone            INTEGER NOT NULL DEFAULT 0
);

CREATE TABLE grupo_modelos (
    codigo_grupo_modelos INTEGER NOT NULL,
    codigo_montadora     INTEGER NOT NULL,
    nome_grupo_modelos   TEXT NOT NULL DEFAULT '',
    PRIMARY KEY (codigo_montadora, codigo_grupo_modelos)
);

CREATE TABLE modelos (
    codigo_modelo        INTEGER PRIMARY KEY,
    codigo_grupo_modelos INTEGER NOT NULL,
    codigo_montadora     INTEGER NOT NULL,
    nome_modelo          TEXT NOT NULL DEFAULT ''
);
CREATE INDEX modelos_grupo ON modelos (codigo_grupo_modelos, nome_modelo);
CREATE INDEX modelos_montadora ON modelos (codigo_montadora, codigo_grupo_modelos);

CREATE TABLE sistemas (
    codigo_sistema INTEGER PRIMARY KEY,
    nome_sistema   TEXT NOT NULL DEFAULT '',
    sigla_sistema  TEXT NOT NULL DEFAULT '',
    OTTO_OU_DIESEL TEXT NOT NULL DEFAULT '',
    sis_em_desenv  INTEGER NOT NULL DEFAULT 0
);

CREATE TABLE associacao_modelo_grupos (
    codigo_modelo             INTEGER NOT NULL,
    codigo_sistema            INTEGER NOT NULL,
    ano_de                    TEXT NOT NULL DEFAULT '--',
    ano_ate                   TEXT NOT NULL DEFAULT '--',
    codigo_grupo_falhas       INTEGER NOT NULL DEFAULT 0,
    usa_falhas_genericas      INTEGER NOT NULL DEFAULT 0,
    codigo_grupo_parametros   INTEGER NOT NULL DEFAULT 0,
    codigo_grupo_visualgraph  INTEGER NOT NULL DEFAULT 0,
    codigo_grupo_atuadores    INTEGER NOT NULL DEFAULT 0,
    codigo_grupo_ajustes      INTEGER NOT NULL DEFAULT 0,
    local_conect              TEXT NOT NULL DEFAULT '',
    codigo_modelo_diag        INTEGER NOT NULL DEFAULT 0,
    ID_CARACTERISTICA         INTEGER NOT NULL DEFAULT 0,
    id_grupo_componentes      INTEGER NOT NULL DEFAULT 0,
    id_grupo_ee               INTEGER NOT NULL DEFAULT 0,
    id_grupo_info_falhas      INTEGER NOT NULL DEFAULT 0,
    id_grupo_sintomas         INTEGER NOT NULL DEFAULT 0,
    id_grupo_terminais_sinais INTEGER NOT NULL DEFAULT 0,
    id_grupo_verificacoes     INTEGER NOT NULL DEFAULT 0,
    PRIMARY KEY (codigo_modelo, codigo_sistema)
);
CREATE INDEX associacao_sistema ON associacao_modelo_grupos (codigo_sistema);

-- Parameters with limits (shown in graphs) and without.
CREATE TABLE param_vg (
    grupo   INTEGER NOT NULL,
    idioma  INTEGER NOT NULL,
    codigo  INTEGER NOT NULL,
    titulo  TEXT NOT NULL DEFAULT '',
    unidade TEXT NOT NULL DEFAULT '',
    lim_inf REAL NOT NULL DEFAULT 0,
    lim_sup REAL NOT NULL DEFAULT 0,
    indice  INTEGER NOT NULL DEFAULT 0
);
CREATE INDEX param_vg_grupo ON param_vg (grupo, idioma, indice);
CREATE INDEX param_vg_codigo ON param_vg (grupo, codigo, idioma);

CREATE TABLE param_svg (
    grupo     INTEGER NOT NULL,
    idioma    INTEGER NOT NULL,
    codigo    INTEGER NOT NULL,
    titulo    TEXT NOT NULL DEFAULT '',
    unidade   TEXT NOT NULL DEFAULT '',
    categoria TEXT NOT NULL DEFAULT '',
    indice    INTEGER NOT NULL DEFAULT 0
);
CREATE INDEX param_svg_grupo ON param_svg (grupo, idioma, indice);

CREATE TABLE ajustes_view (
    grupo            INTEGER NOT NULL,
    idioma           INTEGER NOT NULL,
    codigo           INTEGER NOT NULL,
    titulo           TEXT NOT NULL DEFAULT '',
    indice           INTEGER NOT NULL DEFAULT 0,
    inicia_ajustando INTEGER NOT NULL DEFAULT 0,
    espera_cmd_saida INTEGER NOT NULL DEFAULT 0,
    entrada_dados    INTEGER NOT NULL DEFAULT 0,
    comando_on       TEXT NOT NULL DEFAULT '',
    comando_off      TEXT NOT NULL DEFAULT '',
    comando_add      TEXT NOT NULL DEFAULT ''
);
CREATE INDEX ajustes_view_grupo ON ajustes_view (grupo, idioma, indice);
CREATE INDEX ajustes_view_codigo ON ajustes_view (grupo, codigo, idioma);

CREATE TABLE atuadores_view (
    grupo            INTEGER NOT NULL,
    idioma           INTEGER NOT NULL,
    codigo           INTEGER NOT NULL,
    titulo           TEXT NOT NULL DEFAULT '',
    indice           INTEGER NOT NULL DEFAULT 0,
    inicia_atuando   INTEGER NOT NULL DEFAULT 0,
    espera_cmd_saida INTEGER NOT NULL DEFAULT 0,
    comando_on       TEXT NOT NULL DEFAULT '',
    comando_off      TEXT NOT NULL DEFAULT '',
    comando_add      TEXT NOT NULL DEFAULT ''
);
CREATE INDEX atuadores_view_grupo ON atuadores_view (grupo, idioma, indice);
CREATE INDEX atuadores_view_codigo ON atuadores_view (grupo, codigo, idioma);

CREATE TABLE param_ajustes_view (
    grupo            INTEGER NOT NULL,
    codigo_ajuste    INTEGER NOT NULL,
    idioma           INTEGER NOT NULL,
    codigo_parametro INTEGER NOT NULL,
    titulo           TEXT NOT NULL DEFAULT '',
    unidade          TEXT NOT NULL DEFAULT ''
);
CREATE INDEX param_ajustes_view_chave ON param_ajustes_view (grupo, codigo_ajuste, idioma);

CREATE TABLE param_atuadores_view (
    grupo            INTEGER NOT NULL,
    codigo_atuador   INTEGER NOT NULL,
    idioma           INTEGER NOT NULL,
    codigo_parametro INTEGER NOT NULL,
    titulo           TEXT NOT NULL DEFAULT '',
    unidade          TEXT NOT NULL DEFAULT ''
);
CREATE INDEX param_atuadores_view_chave ON param_atuadores_view (grupo, codigo_atuador, idioma);

-- Faults: the code the scanner reports, the code shown to the user and its texts.
CREATE TABLE falhas (
    codigo_grupo_falhas  INTEGER NOT NULL,
    codigo_falha_scanner INTEGER NOT NULL,
    codigo_falha_pc      TEXT NOT NULL DEFAULT '',
    cod_hexa             TEXT NOT NULL DEFAULT '',
    PRIMARY KEY (codigo_grupo_falhas, codigo_falha_scanner)
);
CREATE INDEX falhas_hexa ON falhas (codigo_grupo_falhas, cod_hexa);
CREATE INDEX falhas_pc ON falhas (codigo_grupo_falhas, codigo_falha_pc);

CREATE TABLE traducao_falhas (
    codigo_grupo_falhas  INTEGER NOT NULL,
    codigo_falha_scanner INTEGER NOT NULL,
    codigo_idioma        INTEGER NOT NULL,
    titulo_falha         TEXT NOT NULL DEFAULT '',
    PRIMARY KEY (codigo_grupo_falhas, codigo_falha_scanner, codigo_idioma)
);
CREATE INDEX traducao_falhas_idioma ON traducao_falhas (codigo_grupo_falhas, codigo_idioma);

CREATE TABLE mensagens_adicionais_falhas (
    codigo_mensagem INTEGER NOT NULL,
    codigo_idioma   INTEGER NOT NULL,
    titulo_mensagem TEXT NOT NULL DEFAULT '',
    PRIMARY KEY (codigo_mensagem, codigo_idioma)
);

CREATE TABLE estado_falha (
    codigo_estado_falha INTEGER NOT NULL,
    codigo_idioma       INTEGER NOT NULL,
    titulo_estado_falha TEXT NOT NULL DEFAULT '',
    PRIMARY KEY (codigo_estado_falha, codigo_idioma)
);

-- Adapters: which fit a model's system, their pictures and programming strings.
CREATE TABLE programacao_modelo_sistema (
    codigo_modelo  INTEGER NOT NULL,
    codigo_sistema INTEGER NOT NULL,
    programacao    INTEGER NOT NULL
);
CREATE INDEX programacao_modelo_sistema_chave ON programacao_modelo_sistema (codigo_modelo, codigo_sistema);

CREATE TABLE adaptadores (
    codigo_adaptador     INTEGER PRIMARY KEY,
    nome_adaptador       TEXT NOT NULL DEFAULT '',
    arquivo_adaptador    TEXT NOT NULL DEFAULT '',
    nome_adaptador_v3    TEXT NOT NULL DEFAULT '',
    arquivo_adaptador_v3 TEXT NOT NULL DEFAULT '',
    programacao_v3       TEXT NOT NULL DEFAULT '',
    programacao_ma       INTEGER NOT NULL DEFAULT 0
);

CREATE TABLE PROGRAMACAO_MULTIADAPTADOR (
    programacao INTEGER PRIMARY KEY,
    comando     TEXT NOT NULL DEFAULT ''
);

-- Questions some systems need answered, and their two answers.
CREATE TABLE informacao_solicitada (
    codigo_modelo  INTEGER NOT NULL,
    codigo_sistema INTEGER NOT NULL,
    codigo_info    INTEGER NOT NULL
);
CREATE INDEX informacao_solicitada_chave ON informacao_solicitada (codigo_modelo, codigo_sistema);

CREATE TABLE traducao_info_solicitada (
    codigo_info   INTEGER NOT NULL,
    codigo_idioma INTEGER NOT NULL,
    titulo_info   TEXT NOT NULL DEFAULT '',
    PRIMARY KEY (codigo_info, codigo_idioma)
);

CREATE TABLE opcoes_sistema_selecionado (
    codigo_info            INTEGER NOT NULL,
    codigo_idioma          INTEGER NOT NULL,
    titulo_opcao           TEXT NOT NULL DEFAULT '',
    codigo_resultado_opcao INTEGER NOT NULL DEFAULT 0
);
CREATE INDEX opcoes_sistema_selecionado_chave ON opcoes_sistema_selecionado (codigo_info, codigo_idioma);

-- Texts of the scanner's messages and buttons, and of status values.
CREATE TABLE mensagens_para_usuario (
    codigo_mensagem INTEGER NOT NULL,
    codigo_idioma   INTEGER NOT NULL,
    texto_mensagem  TEXT NOT NULL DEFAULT '',
    PRIMARY KEY (codigo_mensagem, codigo_idioma)
);

CREATE TABLE traducao_status (
    codigo_status INTEGER NOT NULL,
    codigo_idioma INTEGER NOT NULL,
    titulo_status TEXT NOT NULL DEFAULT '',
    PRIMARY KEY (codigo_status, codigo_idioma)
);
