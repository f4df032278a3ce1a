/* Scanner of the pn text in which the synthesis programs return their nets. */

%option c++
%option prefix="Pn"
%option yyclass="vondrel::parser::pn::yy::Lexer"
%option yylineno
%option noyywrap
%option never-interactive
%option nodefault
%option 8bit
%option warn

%{
#include "parser-pn-wrapper.h"

using token = vondrel::parser::pn::yy::BisonParser::token;
%}

 /* COMMENT and CAPACITY skip the rest of a line. OUTPUTS is the ".outputs" line, whose "t" names
    are dropped; IN_WEIGHT and IN_VALUE expect the number after "(" and "=". */
%x COMMENT CAPACITY
%s OUTPUTS IN_WEIGHT IN_VALUE

namestart      [A-Za-z_\x80-\xff]
namechar       [A-Za-z_\x80-\xff0-9./:]
transitionname t[0-9]+([/_][0-9]+)*

%%

"#"                  { BEGIN(COMMENT); }
<COMMENT>\n|\r       { BEGIN(INITIAL); }
<COMMENT>[^\n]+      { }
".capacity"          { BEGIN(CAPACITY); }
<CAPACITY>\n|\r      { BEGIN(INITIAL); }
<CAPACITY>[^\n]+     { }

".model"             { return token::K_MODEL; }
".dummy"             { return token::K_DUMMY; }
".graph"             { return token::K_GRAPH; }
".marking"           { return token::K_MARKING; }
".end"               { return token::K_END; }
".outputs"           { BEGIN(OUTPUTS); return token::K_OUTPUTS; }
<OUTPUTS>{transitionname} { }
<OUTPUTS>\n|\r       { BEGIN(INITIAL); return token::NEWLINE; }

"{"                  { return token::OPENBRACE; }
"}"                  { return token::CLOSEBRACE; }
"("                  { BEGIN(IN_WEIGHT); return token::LPAR; }
<IN_WEIGHT>[0-9]+       {
                       BEGIN(INITIAL);
                       yylval->yt_number = numberText();
                       return token::WEIGHT;
                     }
")"                  { return token::RPAR; }

"p"[0-9]+            {
                       yylval->yt_str = vondrel::parser::copyText(YYText());
                       return token::PLACENAME;
                     }
{transitionname}|"out."{namestart}{namechar}*|"in."{namestart}{namechar}*|"finalize" {
                       yylval->yt_str = vondrel::parser::copyText(YYText());
                       return token::TRANSITIONNAME;
                     }
{namestart}{namechar}* { return token::IDENTIFIER; }

"="                  { BEGIN(IN_VALUE); return token::EQUALS; }
<IN_VALUE>[0-9]+        {
                       BEGIN(INITIAL);
                       yylval->yt_number = numberText();
                       return token::WEIGHT;
                     }

\n|\r                { return token::NEWLINE; }
[ \t]                { }
.                    { LexerError("unexpected lexical token"); }

%%
